#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Monster tier; the numbers also take part in attribute-point arithmetic.
GORVANE_JSON_ENUM(Tier, F2P = 10, Common = 13, Rare = 17, Epic = 22, Legendary = 28, Unique = 35)

}  // namespace gorvane
