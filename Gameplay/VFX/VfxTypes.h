#pragma once
// The placement vocabulary of ability effects: how an effect object is placed, which monsters a
// spawned effect uses, the named points of a monster or the screen, and battle slots as flags.
#include <cstdint>
#include <stdexcept>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Trajectory flies from the caster to a target point; Screen sits at the world origin; Spawn
// sits on the monsters the spawn type selects.
GORVANE_JSON_ENUM(VfxCastType, None = 0, Trajectory = 1, Screen = 2, Spawn = 3)

// "Ally" is the caster's side, "enemy" the other side.
GORVANE_JSON_ENUM(VfxSpawnType, Default = 0, Self = 1, Target = 2, EachAlly = 3, EachEnemy = 4,
                  CentralEnemy = 5, CentralAlly = 6, NonTargetAllies = 7, NonTargetEnemies = 8)

GORVANE_JSON_ENUM(VfxOriginType, DefaultOrMonsterFeet = 0, MonsterFrontBodyCenter = 1,
                  MonsterBodyCenter = 2, MonsterFarOverHead = 3, ScreenCenter = 4,
                  MonsterOverBackHead = 5, MonsterNearOverHead = 6,
                  MonsterOutOfCameraOverBackHead = 7, MonsterHeadCenter = 8)

// Battle slots: slot 0 Middle, slot 1 Bottom, slot 2 Top.
GORVANE_JSON_ENUM(IndexSpawned, Default = 0, Middle = 1, Bottom = 2, Top = 4, All = 7)

constexpr IndexSpawned operator&(IndexSpawned a, IndexSpawned b) noexcept {
    return static_cast<IndexSpawned>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr IndexSpawned operator|(IndexSpawned a, IndexSpawned b) noexcept {
    return static_cast<IndexSpawned>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr IndexSpawned operator~(IndexSpawned a) noexcept {
    return static_cast<IndexSpawned>(~static_cast<std::int32_t>(a) & 7);
}

// An effect description that asks for something it cannot have (a side for spawn type Default,
// an unknown value, an origin listed twice).
class VfxConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace gorvane
