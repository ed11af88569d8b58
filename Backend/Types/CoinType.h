#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// A currency or counted resource of the wallet.
GORVANE_JSON_ENUM(CoinType, GVT = 0, NRG = 1, WOOD = 2, STONE = 3, RADOVAD = 4, CASINO_TICKET = 5,
                  CREDITS = 6, MONSTERSLOT = 7, MONSTERROLL = 8, COAL = 9, MISSIONCOIN = 10)

}  // namespace gorvane
