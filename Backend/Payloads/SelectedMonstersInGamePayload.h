#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Monsters selected in game. Value record: copied when handed on.
struct SelectedMonstersInGamePayload {
    using Marker = IPayload;

    json::List<json::Text> MonsterId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SelectedMonstersInGamePayload::MonsterId, "monsterId"},
        };
    }
};

}  // namespace gorvane
