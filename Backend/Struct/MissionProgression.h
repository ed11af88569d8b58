#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/Genesis.h"
#include "Backend/Types/MissionType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Progress of a mission. Value record: copied when handed on.
struct MissionProgression {
    gorvane::MissionType MissionType{};
    // Target amount.
    std::int32_t Total = 0;
    // Amount reached.
    float Progression = 0;
    std::optional<gorvane::Genesis> Genesis;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MissionProgression::MissionType, "missionType"},
            json::Field{&MissionProgression::Total, "total"},
            json::Field{&MissionProgression::Progression, "progression"},
            json::Field{&MissionProgression::Genesis, "genesis"},
        };
    }
};

}  // namespace gorvane
