#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of a change to a monster. Value record: copied when handed on.
struct UpdateMonsterResponse {
    using Marker = IResponse;

    bool Success = false;
    // The monster after the change.
    gorvane::MonsterDbo Monster;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UpdateMonsterResponse::Success, "success"},
            json::Field{&UpdateMonsterResponse::Monster, "monster"},
            json::Field{&UpdateMonsterResponse::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
