#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/AlternateLeaderboard.h"
#include "Backend/Types/LeaderboardVersion.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A leaderboard tab of the catalogue. Value record: copied when handed on.
struct TabDbo {
    using Marker = IDbo;

    // The tab is shown.
    bool Active = false;
    // The boards of the tab by version.
    json::Map<gorvane::LeaderboardVersion, gorvane::AlternateLeaderboard> Versions;
    // The version shown first.
    gorvane::LeaderboardVersion Default{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TabDbo::Active, "active"},
            json::Field{&TabDbo::Versions, "versions"},
            json::Field{&TabDbo::Default, "default"},
        };
    }
};

}  // namespace gorvane
