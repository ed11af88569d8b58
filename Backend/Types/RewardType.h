#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Kind of a reward.
GORVANE_JSON_ENUM(RewardType, Coin_Reward = 0, Item_Reward = 1, External_Reward = 2)

}  // namespace gorvane
