#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Reach of an item's modifier.
GORVANE_JSON_ENUM(TargetType, Single = 0, Multi = 1, UniqueUseInMatch = 2)

}  // namespace gorvane
