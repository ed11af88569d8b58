/*
 * Works out where an effect step appears for one ability use. GetOriginPosition answers screen
 * points from the stored screen origins and turns a spawn type into a side and a slot mask, which
 * GetSpawnPosition then resolves against the source, the target or the monsters of the match. The
 * monster records are shared with their other holders, so a lookup sees what they contain at the
 * time of the call.
 */
#include "Gameplay/VFX/RoundAbility.h"

#include "Platform/Log/Log.h"

namespace gorvane {

RoundAbility::RoundAbility(std::shared_ptr<MonsterAbilityMap> monstersAbility,
                           std::shared_ptr<MonsterAbilityMap> allMonsterInMatch,
                           std::shared_ptr<MonsterAbility> sourceMonster,
                           std::shared_ptr<MonsterAbility> targetMonster,
                           std::shared_ptr<const VfxCoreData> vfxData,
                           CastOriginMap screenCastOrigins, gorvane::AbilityGroups abilityGroups)
    : _monstersAbility(std::move(monstersAbility)),
      _allMonsterInMatch(std::move(allMonsterInMatch)),
      _sourceMonster(std::move(sourceMonster)),
      _targetMonster(std::move(targetMonster)),
      _vfxData(std::move(vfxData)),
      _screenCastOrigins(std::move(screenCastOrigins)),
      _abilityGroups(abilityGroups) {}

// The map of the whole match is not part of this check, which is why GetSpawnPosition tests it by
// itself.
bool RoundAbility::HasData() const {
    return _monstersAbility && _vfxData && _sourceMonster && _targetMonster;
}

// "True" in the log means missing: with just the target absent, the line ends in
// TargetMonster[True].
void RoundAbility::ShowNoData() const {
    log::Error(
        "Error: Data not found => MonstersAbility[{}] VfxData[{}] SourceMonster[{}] "
        "TargetMonster[{}]",
        _monstersAbility ? "False" : "True", _vfxData ? "False" : "True",
        _sourceMonster ? "False" : "True", _targetMonster ? "False" : "True");
}

engine::Vector3 RoundAbility::GetOriginPosition(VfxOriginType originType,
                                                VfxSpawnType spawnType) const {
    if (originType == VfxOriginType::ScreenCenter) {
        auto found = _screenCastOrigins.find(originType);
        return found != _screenCastOrigins.end() ? found->second : engine::Vector3{};
    }
    // A missing source or target takes part as slot Default instead of ending the lookup.
    const IndexSpawned source = _sourceMonster ? _sourceMonster->IndexSpawn : IndexSpawned::Default;
    const IndexSpawned target = _targetMonster ? _targetMonster->IndexSpawn : IndexSpawned::Default;
    const SpawnSelection selection = VfxCoreData::GetIndexBySpawnType(spawnType, source, target);
    return GetSpawnPosition(_sourceMonster && _sourceMonster->IsAlly, selection.isAlly,
                            selection.mask, originType);
}

engine::Vector3 RoundAbility::GetSpawnPosition(bool isSourceAllyAttack, bool isAlly,
                                               IndexSpawned indexToSpawn,
                                               VfxOriginType vfxOrigin) const {
    if (indexToSpawn == IndexSpawned::Default) {
        const auto& record = isAlly ? _sourceMonster : _targetMonster;
        return record ? record->GetOriginPosition(vfxOrigin) : engine::Vector3{};
    }
    if (!_allMonsterInMatch)
        return {};
    // The side is relative to the caster. For an enemy caster, isAlly true gives wantedSide false,
    // so the search runs over records with IsAlly false, the caster's own team.
    const bool wantedSide = isAlly ? isSourceAllyAttack : !isSourceAllyAttack;
    for (const auto& [id, record] : *_allMonsterInMatch)
        if (record && record->IsAlly == wantedSide && SlotWithin(record->IndexSpawn, indexToSpawn))
            return record->GetOriginPosition(vfxOrigin);
    return {};
}

}  // namespace gorvane
