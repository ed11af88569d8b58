#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Kind of an item's modifier.
GORVANE_JSON_ENUM(ModifierType, AttributeIncrease = 0, GenesisModifier = 1, SpecialItem = 2,
                  AfterDead = 3)

}  // namespace gorvane
