#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Kind of a battle action.
GORVANE_JSON_ENUM(ActionType, Ability = 0, AbilityEffect = 1, Item = 2, HealthRegen = 3,
                  AbilityPointsRegen = 4, PassTurn = 5)

}  // namespace gorvane
