#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Kind of an ability effect.
GORVANE_JSON_ENUM(AbilityEffectType, AttributeModifier = 0, Burn = 1, DamageReflection = 2,
                  InvulnerableToEffect = 3, Focus = 4, Paralyze = 5, Silence = 6, Regeneration = 7,
                  Scare = 8, Protect = 9, Intangible = 10, Taunt = 11, Ressurrect = 12,
                  OnDeath = 13, ConsumeBurn = 14, ElementalWeakness = 15, ElementalStrength = 16,
                  Damage = 17, InstantHeal = 18, Especial = 19, NoEffect = 20)

}  // namespace gorvane
