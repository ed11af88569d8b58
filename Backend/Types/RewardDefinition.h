#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Why a reward was given.
GORVANE_JSON_ENUM(RewardDefinition, Daily_Login = 0, Reward = 1, AirDrop = 2, User_Gift = 3)

}  // namespace gorvane
