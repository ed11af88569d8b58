#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Animation kind of a monster action.
GORVANE_JSON_ENUM(AnimActionType, BasicAttack = 0, StartBattle = 1, MonsterDie = 2, MatchLost = 3,
                  MatchWin = 4, CastDiagonal = 100, CastTopBot = 101, CastBotTop = 102,
                  Generic = 103, CastFront = 104, FrontalKick = 105, Spitting = 106, Fart = 107,
                  FrontalImpact = 108, FrontalExtended = 109, UseAnItem = 200, Idle = 300,
                  IdleLong = 301, RandomIdle = 302, ReceiveDamage = 401)

}  // namespace gorvane
