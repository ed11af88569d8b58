#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MissionDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The stored object of the player's missions. Value record: copied when handed on.
struct MissionValue {
    using Marker = IDbo;

    json::List<gorvane::MissionDbo> Missions;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MissionValue::Missions, "missions"},
        };
    }
};

}  // namespace gorvane
