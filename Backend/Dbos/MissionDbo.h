/*
 * Holds the state of one mission and pairs each data member with a JSON key. MissionValue keeps
 * these records by value in its list, and the progression is nested by value in turn, so copying a
 * mission gives it its own MissionProgression.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Struct/MissionProgression.h"
#include "Backend/Types/DificultLevel.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One mission of the player. Value record: copied when handed on.
struct MissionDbo {
    using Marker = IDbo;

    json::Text Name;
    json::Text Id;
    json::Text Description;
    // The JSON key for this member is "classification", not the member's name.
    gorvane::DificultLevel DificultLevel{};
    gorvane::MissionProgression MissionProgression;
    std::int32_t Reward = 0;
    // Stored on its own: nothing in this record derives it from MissionProgression or FinishTime.
    bool Completed = false;
    // A signed 32-bit number, as is FinishTime, so neither can hold more than 2147483647.
    std::int32_t StartTime = 0;
    std::int32_t FinishTime = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MissionDbo::Name, "name"},
            json::Field{&MissionDbo::Id, "id"},
            json::Field{&MissionDbo::Description, "description"},
            json::Field{&MissionDbo::DificultLevel, "classification"},
            json::Field{&MissionDbo::MissionProgression, "missionProgression"},
            json::Field{&MissionDbo::Reward, "reward"},
            json::Field{&MissionDbo::Completed, "completed"},
            json::Field{&MissionDbo::StartTime, "startTime"},
            json::Field{&MissionDbo::FinishTime, "finishTime"},
        };
    }
};

}  // namespace gorvane
