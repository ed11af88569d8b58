#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Monsters per side.
GORVANE_JSON_ENUM(BattleMode, None = 0, x1 = 1, x2 = 2, x3 = 3)

}  // namespace gorvane
