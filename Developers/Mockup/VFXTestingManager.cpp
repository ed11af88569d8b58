/*
 * Plays abilities between two filed monsters. Start reads the ability records, mock-ups file
 * themselves, and SetAttackDefenceMonster picks the pair, without which ExecuteAttackAsync logs an
 * error and ends. With a pair, it loads the ability, builds a RoundAbility and lets
 * ResolveUseAbility start the animation. The effects come separately, when PlayVfxEvent makes
 * PlayVfx hand the stored round ability to the effects service.
 */
#include "Developers/Mockup/VFXTestingManager.h"

#include <stdexcept>

#include "Backend/Events/MatchEvents.h"
#include "Developers/Mockup/MockupRecords.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane::mockup {

// The bench takes the effects service when created; it destroys no other copy and is not kept
// across scene loads.
void VFXTestingManager::Awake() {
    // A service set beforehand is kept.
    if (!_vfxControllerService)
        _vfxControllerService = services::GetService<IVfxControllerService>();
}

void VFXTestingManager::Start() {
    if (!_vfxCastOriginData)
        log::Error("ERROR: _vfxCastOriginData is Null");
    // Dropped before listening, so a repeated Start leaves one handler and effects do not play
    // twice per event.
    _eventHandles.RemoveAll();
    _eventHandles.Listen<PlayVfxEvent>(*this, &VFXTestingManager::HandlePlayVfxvent);
    CreateAbilities();
}

void VFXTestingManager::OnDestroy() {
    _eventHandles.RemoveAll();
}

void VFXTestingManager::CreateAbilities() {
    if (!_abilitiesTextAsset) {
        log::Error("ERROR: _abilitiesTextAsset is Null");
        return;
    }
    _abilities = json::FromJson<CustomAbilitiesDbo>(_abilitiesTextAsset->text).Abilities;
    if (_uiMockup)
        _uiMockup->UpdateDropdownData(_abilities);
    // Cached references were built from the old records, so they go when the records are replaced;
    // otherwise a played id would still use the old data.
    _abilitiesReference.clear();
}

void VFXTestingManager::AddMonsterMockUp(MockupMonster& mockup) {
    std::shared_ptr<MonsterAbility> monsterAbility = mockup.GetAbility();
    if (!monsterAbility)
        throw std::invalid_argument("AddMonsterMockUp: the mock-up has no monster ability");
    const std::string id = monsterAbility->Id();
    // Both maps are checked before either is changed, so a refused duplicate leaves them as they
    // were.
    if (_monstersAbility->Find(id) || _monstersMockup.contains(id))
        throw std::invalid_argument("An item with the same key has already been added. Key: " + id);
    _monstersAbility->Set(id, monsterAbility);
    _monstersMockup.emplace(id, std::static_pointer_cast<MockupMonster>(mockup.shared_from_this()));
    if (_vfxControllerService)
        _vfxControllerService->UpdateMonsterPositions(*monsterAbility);
}

std::shared_ptr<MockupMonster> VFXTestingManager::GetSelectedMockupMonster(
    const std::string& id) const {
    auto found = _monstersMockup.find(id);
    return found == _monstersMockup.end() ? nullptr : found->second;
}

void VFXTestingManager::SetAttackDefenceMonster(const std::string& attackMonsterId,
                                                const std::string& defenceMonsterId) {
    // An unknown id sets that side to null, replacing the earlier choice; a later
    // ExecuteAttackAsync then refuses to start.
    _selectedSourceMonster = GetSelectedMockupMonster(attackMonsterId);
    _selectedTargetMonster = GetSelectedMockupMonster(defenceMonsterId);
}

// The id is taken by value because the caller's string may be gone while the load is awaited, as
// in UiMockup::ExecuteSkillClick, which does not wait for the task.
tasks::Task<void> VFXTestingManager::ExecuteAttackAsync(std::string abilityId) {
    if (!_selectedSourceMonster) {
        log::Error("Error: No source and target selected");
        co_return;
    }
    if (!_selectedTargetMonster) {
        log::Error("Error: No target selected");
        co_return;
    }
    tasks::Task<std::shared_ptr<AbilityReferences>> loading = GetCustomAbilityDataAsync(abilityId);
    std::shared_ptr<AbilityReferences> references = co_await loading;
    // The bench may have been destroyed during the load, and its members are used from here on.
    if (IsDestroyed())
        co_return;
    if (!references)
        throw std::invalid_argument("ExecuteAttackAsync: no ability " + abilityId);
    std::shared_ptr<const VfxCoreData> vfxData = references->VfxReference();
    if (!vfxData)
        throw std::runtime_error("ExecuteAttackAsync: no effect data for " + abilityId);
    // Looked up after the wait, because a reference taken earlier would dangle if the records were
    // replaced meanwhile.
    const AbilityDbo& abilityDbo = _abilities.at(abilityId);
    CastOriginMap screenOrigins;
    if (_vfxCastOriginData)
        screenOrigins = _vfxCastOriginData->ScreenCastOriginsDictionary();
    // The bench keeps one map for both sides, so it is passed twice. Without the origins asset the
    // screen origins are an empty map.
    auto roundAbility = std::make_shared<RoundAbility>(
        _monstersAbility, _monstersAbility, _selectedSourceMonster->GetAbility(),
        _selectedTargetMonster->GetAbility(), vfxData, std::move(screenOrigins), abilityDbo.Groups);
    ResolveUseAbility(abilityDbo, std::move(roundAbility), vfxData->AnimationType());
}

// Overlapping first requests for one id each load their own references: the first to finish is
// cached, and the later one still returns its own.
tasks::Task<std::shared_ptr<AbilityReferences>> VFXTestingManager::GetCustomAbilityDataAsync(
    std::string id) {
    if (auto cached = _abilitiesReference.find(id); cached != _abilitiesReference.end())
        co_return cached->second;
    if (!_abilities.contains(id))
        co_return nullptr;
    auto references = std::make_shared<AbilityReferences>(_abilities.at(id));
    tasks::Task<void> loading = references->LoadAssets();
    co_await loading;
    // A request that finished first keeps its entry.
    _abilitiesReference.emplace(id, references);
    co_return references;
}

void VFXTestingManager::ResolveUseAbility(const AbilityDbo& abilityDbo,
                                          std::shared_ptr<RoundAbility> roundAbility,
                                          AnimActionType animActionType) {
    const std::string_view groupName = json::EnumName(abilityDbo.Groups);
    log::Info("AWAITING --Groups[{}]------------------------Start ",
              groupName.empty() ? std::to_string(static_cast<int>(abilityDbo.Groups))
                                : std::string(groupName));
    switch (abilityDbo.Groups) {
        case AbilityGroups::Offense:
        case AbilityGroups::Defense:
        case AbilityGroups::Control:
        case AbilityGroups::Support: {
            MonsterDbo record{};
            record.CurrentHealthPoints = AttackHealthPoints;
            const bool slam =
                abilityDbo.Groups == AbilityGroups::Offense && abilityDbo.Id.Str() == SlamId;
            // A slam of the Offense group attacks with Genesis::None and needs no genesis list.
            // Other abilities of these four groups use their first entry, so an empty list is
            // refused before at(0).
            if (!slam && abilityDbo.Genesis.empty())
                throw std::out_of_range("ResolveUseAbility: the ability has no genesis");
            const Genesis genesis = slam ? Genesis::None : abilityDbo.Genesis.at(0);
            std::shared_ptr<IMonster> attacker = roundAbility && roundAbility->SourceMonster()
                                                     ? roundAbility->SourceMonster()->MonsterInfo
                                                     : nullptr;
            if (attacker)
                attacker->Attack(record, genesis, animActionType);
            break;
        }
        default:
            break;
    }
    // Stored for other groups too, though they start no animation, and also when no attacker was
    // found. It replaces the previous ability for the next PlayVfxEvent.
    _currentRoundAbility = std::move(roundAbility);
}

void VFXTestingManager::HandlePlayVfxvent() {
    PlayVfx();
}

void VFXTestingManager::PlayVfx() {
    // The round ability is kept after playing, so another event plays the same one again.
    if (_vfxControllerService)
        _vfxControllerService->PlayEffects(_currentRoundAbility);
}

}  // namespace gorvane::mockup
