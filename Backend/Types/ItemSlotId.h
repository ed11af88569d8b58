#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Battle item slot of a monster.
GORVANE_JSON_ENUM(ItemSlotId, FirstItemSlot = 0, SecondItemSlot = 1, ThirdItemSlot = 2)

}  // namespace gorvane
