#pragma once
// The ability and effect test bench: plays any ability's attack animation and effects between
// mock-up monsters, with no server, no login and no match. It reads the abilities asset into
// the picker, files every mock-up monster, prepares a round ability itself when an ability is
// played, and hands it to the effects service when the attacker's animation reaches its effect
// moment (PlayVfxEvent).
#include <map>
#include <memory>
#include <string>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Types/AnimActionType.h"
#include "Developers/Common/TextAsset.h"
#include "Developers/Mockup/MockupMonster.h"
#include "Developers/Mockup/UiMockup.h"
#include "Gameplay/Abilities/AbilityReferences.h"
#include "Gameplay/VFX/CastOriginData.h"
#include "Gameplay/VFX/IVfxControllerService.h"
#include "Gameplay/VFX/RoundAbility.h"
#include "Platform/Services/EventBus.h"
#include "Rendering/PersistentSceneSingleton.h"

namespace gorvane::mockup {

class VFXTestingManager : public PersistentSceneSingleton<VFXTestingManager> {
public:
    static constexpr const char* SlamId = "slam";
    static constexpr float AttackHealthPoints = 1000;

    // Editor-set.
    std::shared_ptr<const TextAsset> _abilitiesTextAsset;
    std::shared_ptr<UiMockup> _uiMockup;
    std::shared_ptr<CastOriginData> _vfxCastOriginData;
    std::shared_ptr<IVfxControllerService> _vfxControllerService;

    // Files the mock-up under its id (a second one with the same id throws) and computes its
    // cast origins when the effects service is there.
    void AddMonsterMockUp(MockupMonster& mockup);
    void SetAttackDefenceMonster(const std::string& attackMonsterId,
                                 const std::string& defenceMonsterId);
    tasks::Task<void> ExecuteAttackAsync(std::string abilityId);
    // The ability's loaded data, cached per id; none for an id the asset does not list.
    tasks::Task<std::shared_ptr<AbilityReferences>> GetCustomAbilityDataAsync(std::string id);
    // Starts the attacker's animation by the ability's groups, then makes the round ability the
    // one whose effects play next.
    void ResolveUseAbility(const AbilityDbo& abilityDbo, std::shared_ptr<RoundAbility> roundAbility,
                           AnimActionType animActionType);
    void PlayVfx();

    const json::Map<std::string, AbilityDbo>& Abilities() const { return _abilities; }
    const std::shared_ptr<MonsterAbilityMap>& MonstersAbility() const { return _monstersAbility; }
    const std::shared_ptr<RoundAbility>& CurrentRoundAbility() const {
        return _currentRoundAbility;
    }
    std::size_t CachedAbilityCount() const { return _abilitiesReference.size(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CreateAbilities();
    void HandlePlayVfxvent();
    std::shared_ptr<MockupMonster> GetSelectedMockupMonster(const std::string& id) const;

    services::ListenerSet _eventHandles;
    json::Map<std::string, AbilityDbo> _abilities;
    std::map<std::string, std::shared_ptr<AbilityReferences>> _abilitiesReference;
    std::shared_ptr<MockupMonster> _selectedSourceMonster;
    std::shared_ptr<MockupMonster> _selectedTargetMonster;
    std::shared_ptr<MonsterAbilityMap> _monstersAbility = std::make_shared<MonsterAbilityMap>();
    std::map<std::string, std::shared_ptr<MockupMonster>> _monstersMockup;
    std::shared_ptr<RoundAbility> _currentRoundAbility;
};

// The bench's placeholder of a battle visual effect (no fields, no behaviour).
class MockupBattleVisualEffect : public engine::Component {};

}  // namespace gorvane::mockup
