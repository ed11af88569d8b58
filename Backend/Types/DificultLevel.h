#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Mission difficulty.
GORVANE_JSON_ENUM(DificultLevel, easy = 0, medium = 1, hard = 2, hardcore = 3, extreme = 4)

}  // namespace gorvane
