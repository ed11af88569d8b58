#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Version of a leaderboard board.
GORVANE_JSON_ENUM(LeaderboardVersion, ALLTIME = 0, WEEKLY = 1, DAILY = 2, CUSTOM = 3)

}  // namespace gorvane
