#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Leaderboard ids; the member names are the server's leaderboard ids.
GORVANE_JSON_ENUM(LeaderboardBattleModeType, LEADERBOARD_WIN_MATCH_1 = 0,
                  LEADERBOARD_WIN_MATCH_2 = 1, LEADERBOARD_WIN_MATCH_3 = 2,
                  LEADERBOARD_WIN_MATCH_1_WEEKLY = 3, LEADERBOARD_WIN_MATCH_2_WEEKLY = 4,
                  LEADERBOARD_WIN_MATCH_3_WEEKLY = 5, LEADERBOARD_MISSIONS_7DAYS_ID = 6,
                  LEADERBOARD_MISSIONS_ALL_TIME_ID = 7, LEADERBOARD_TOURNAMENT = 8, None = 9)

}  // namespace gorvane
