#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// What a mission counts.
GORVANE_JSON_ENUM(MissionType, killMonsters = 0, KillMonstersOfElement = 1, DoDamageByElement = 2,
                  DoDamageTotal = 3, ReduceDamageTotal = 4, TeamBattles = 5)

}  // namespace gorvane
