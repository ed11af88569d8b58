#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// NFT collection of an ability.
GORVANE_JSON_ENUM(NFTCollectionType, Season1 = 0, Vorid = 1, Season2 = 2)

}  // namespace gorvane
