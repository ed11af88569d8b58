#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/SceneIntroDialogueProgressDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's intro-dialogue progress. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct IntroDialoguesProgressionDbo {
    using Marker = IDbo;

    json::List<std::shared_ptr<gorvane::SceneIntroDialogueProgressDbo>> SceneIntroProgress;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IntroDialoguesProgressionDbo::SceneIntroProgress, "sceneIntroProgress"},
        };
    }
};

}  // namespace gorvane
