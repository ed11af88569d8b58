#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Kind of an item.
GORVANE_JSON_ENUM(ItemType, All = 0, Bundle = 1, Crate = 2, Skin = 3, Resource = 4, Ingredient = 5,
                  Miscellaneous = 6)

}  // namespace gorvane
