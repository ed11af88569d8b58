#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/LeaderboardBattleModeType.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One board of a leaderboard tab. Value record: copied when handed on.
struct AlternateLeaderboard {
    using Marker = IDbo;

    bool Active = false;
    // The leaderboard it shows.
    gorvane::LeaderboardBattleModeType Id{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AlternateLeaderboard::Active, "active"},
            json::Field{&AlternateLeaderboard::Id, "id"},
        };
    }
};

}  // namespace gorvane
