#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Rarity of abilities and of opened items.
GORVANE_JSON_ENUM(RarityType, Common = 0, Rare = 1, Epic = 2, Legendary = 3, Unique = 4)

}  // namespace gorvane
