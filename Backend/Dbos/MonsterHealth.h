#pragma once
// A monster's maximum health, the one formula the client's monster object and the game
// server's battles share: the health attribute's base value times `HealthMultiplyValue`, plus a
// level share of `HealthBaseValue` + `HealthMultiplyValue` per level that stops growing after
// `MaxLevelCap`.
#include <cstddef>
#include <cstdint>

#include "Backend/Dbos/MonsterDbo.h"

namespace gorvane::monsterhealth {

inline constexpr int HealthBaseValue = 100;
inline constexpr int HealthMultiplyValue = 5;
inline constexpr int MaxLevelCap = 15;
// The index of the health attribute in a record's attribute list.
inline constexpr std::size_t HealthAttributeIndex = 5;

inline float MaxHealth(float healthBaseValue, std::uint32_t level) {
    const std::uint32_t counted = level <= static_cast<std::uint32_t>(MaxLevelCap)
                                      ? level
                                      : static_cast<std::uint32_t>(MaxLevelCap);
    const float levelShare = static_cast<float>(HealthBaseValue) +
                             static_cast<float>(HealthMultiplyValue) * static_cast<float>(counted);
    return healthBaseValue * static_cast<float>(HealthMultiplyValue) + levelShare;
}

// A record without a health attribute has the level share alone.
inline float MaxHealth(const MonsterDbo& monster) {
    const float base = HealthAttributeIndex < monster.Attributes.size()
                           ? monster.Attributes[HealthAttributeIndex].BaseValue
                           : 0.0f;
    return MaxHealth(base, monster.Level);
}

}  // namespace gorvane::monsterhealth
