#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// How a modifier's magnitude counts.
GORVANE_JSON_ENUM(MagnitudeType, Absolute = 0, Percentage = 1)

}  // namespace gorvane
