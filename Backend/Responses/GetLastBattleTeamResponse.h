#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The last battle team. Value record: copied when handed on.
struct GetLastBattleTeamResponse {
    using Marker = IResponse;

    bool Success = false;
    // Monster ids of the last team.
    json::List<json::Text> Monsters;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&GetLastBattleTeamResponse::Success, "success"},
            json::Field{&GetLastBattleTeamResponse::Monsters, "monsters"},
        };
    }
};

}  // namespace gorvane
