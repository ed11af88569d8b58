#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Store tab of a store entry.
GORVANE_JSON_ENUM(ItemShopCategory, Featured = 0, Skills = 1, Consumables = 2, Bundles = 3,
                  Tokens = 4, Events = 5)

}  // namespace gorvane
