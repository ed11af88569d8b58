#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Where an item can be used.
GORVANE_JSON_ENUM(UseType, InMatch = 0, OutMatch = 1, All = 2, None = 3)

}  // namespace gorvane
