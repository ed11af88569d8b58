#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Progress of one scene's intro dialogue. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct SceneIntroDialogueProgressDbo {
    using Marker = IDbo;

    json::Text SceneName;
    bool IsDone = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SceneIntroDialogueProgressDbo::SceneName, "sceneName"},
            json::Field{&SceneIntroDialogueProgressDbo::IsDone, "isDone"},
        };
    }
};

}  // namespace gorvane
