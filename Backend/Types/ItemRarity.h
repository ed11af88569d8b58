#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Rarity of store entries and skins.
GORVANE_JSON_ENUM(ItemRarity, Common = 0, Rare = 1, Epic = 2, Legendary = 3)

}  // namespace gorvane
