#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Leaderboard prize tiers, in the order the leaderboard lists them.
GORVANE_JSON_ENUM(RewardTier, Gold = 0, Silver = 1, Bronze = 2, TopTen = 3)

}  // namespace gorvane
