#pragma once
// One ability use as the effects see it: the involved monsters (the service's own map, not a
// copy), every monster of the match, the source and the target, the effect description, the
// screen cast origins and the ability's groups; and the position lookups of the effect steps.
#include <memory>

#include "Backend/Types/AbilityGroups.h"
#include "Gameplay/VFX/MonsterAbility.h"
#include "Gameplay/VFX/VfxCoreData.h"

namespace gorvane {

class RoundAbility {
public:
    RoundAbility(std::shared_ptr<MonsterAbilityMap> monstersAbility,
                 std::shared_ptr<MonsterAbilityMap> allMonsterInMatch,
                 std::shared_ptr<MonsterAbility> sourceMonster,
                 std::shared_ptr<MonsterAbility> targetMonster,
                 std::shared_ptr<const VfxCoreData> vfxData, CastOriginMap screenCastOrigins,
                 AbilityGroups abilityGroups);

    const std::shared_ptr<MonsterAbilityMap>& MonstersAbility() const { return _monstersAbility; }
    const std::shared_ptr<MonsterAbilityMap>& AllMonsterInMatch() const {
        return _allMonsterInMatch;
    }
    const std::shared_ptr<MonsterAbility>& SourceMonster() const { return _sourceMonster; }
    const std::shared_ptr<MonsterAbility>& TargetMonster() const { return _targetMonster; }
    const std::shared_ptr<const VfxCoreData>& VfxData() const { return _vfxData; }
    const CastOriginMap& ScreenCastOrigins() const { return _screenCastOrigins; }
    gorvane::AbilityGroups AbilityGroups() const { return _abilityGroups; }

    // The involved-monster map, the effect description, the source and the target are all there.
    bool HasData() const;
    // Logs which of them are missing.
    void ShowNoData() const;
    // ScreenCenter: the screen origin (the world origin when none); otherwise the point of the
    // monster the spawn type selects. Throws VfxConfigurationError for spawn type Default.
    engine::Vector3 GetOriginPosition(VfxOriginType originType, VfxSpawnType spawnType) const;
    // Mask Default: the source's point when `isAlly`, else the target's. Otherwise the point of
    // the first record (in filing order) of the wanted side whose slot lies within the mask;
    // the world origin when none does.
    engine::Vector3 GetSpawnPosition(bool isSourceAllyAttack, bool isAlly,
                                     IndexSpawned indexToSpawn, VfxOriginType vfxOrigin) const;

private:
    std::shared_ptr<MonsterAbilityMap> _monstersAbility;
    std::shared_ptr<MonsterAbilityMap> _allMonsterInMatch;
    std::shared_ptr<MonsterAbility> _sourceMonster;
    std::shared_ptr<MonsterAbility> _targetMonster;
    std::shared_ptr<const VfxCoreData> _vfxData;
    CastOriginMap _screenCastOrigins;
    gorvane::AbilityGroups _abilityGroups;
};

// True when `slot` is a slot flag that lies within `mask`.
inline bool SlotWithin(IndexSpawned slot, IndexSpawned mask) {
    return slot != IndexSpawned::Default && (slot & mask) == slot;
}

}  // namespace gorvane
