#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Whom an ability targets.
GORVANE_JSON_ENUM(AbilityTargetingType, Single = 0, AllEnemys = 1, OthersAllys = 2, OneAlly = 3,
                  All = 4, AllAllys = 5, Self = 6, SelfAndAlly = 7, SelfAndEnemy = 8)

}  // namespace gorvane
