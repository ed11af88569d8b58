#pragma once
#include <utility>

#include "Platform/Json/Types.h"

namespace gorvane {

// One leaderboard row as the client builds it from a leaderboard or
// tournament record. It does not travel as JSON. Value record.
struct LeaderboardObject {
    json::Text Position;
    json::Text Points;
    json::Text PlayerName;

    LeaderboardObject() = default;
    // From the rank, the user name and the score.
    LeaderboardObject(json::Text position, json::Text name, json::Text points)
        : Position(std::move(position)), Points(std::move(points)), PlayerName(std::move(name)) {}
};

}  // namespace gorvane
