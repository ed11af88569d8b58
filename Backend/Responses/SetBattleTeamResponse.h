#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of saving a battle team. Value record: copied when handed on.
struct SetBattleTeamResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text TeamId;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SetBattleTeamResponse::Success, "success"},
            json::Field{&SetBattleTeamResponse::TeamId, "teamId"},
            json::Field{&SetBattleTeamResponse::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
