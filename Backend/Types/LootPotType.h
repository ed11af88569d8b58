#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Stake of a match; the number is the amount.
GORVANE_JSON_ENUM(LootPotType, None = 0, LittleFish = 1000, Whale = 25000, HighHoller = 50000)

}  // namespace gorvane
