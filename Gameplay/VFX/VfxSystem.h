#pragma once
// The visual effects service (IVfxControllerService) of the battle scene. At battle loading it
// files a record of every battle monster and makes one pool, with one instance in advance, for
// every effect template of their abilities. When an attack reaches its effect moment it marks
// the monsters the action reaches with the server's hit, starts every effect step of the
// ability at once and applies the hits at the feedback moment of the first step that has one.
// The match's end or a disconnect gives up the pools (playing effects finish and are then
// destroyed); the monster records stay until the next loading or the system's end. Main thread
// only; no per-frame work of its own.
#include <memory>
#include <optional>
#include <string>

#include "Gameplay/VFX/CastOriginData.h"
#include "Gameplay/VFX/IVfxControllerService.h"
#include "Gameplay/VFX/ObjectPools.h"
#include "Gameplay/VFX/VfxBehaviorController.h"
#include "Platform/Services/ScopedService.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class IAbilityService;
class IAudioService;

class VfxSystem : public SceneSystem,
                  public IVfxControllerService,
                  public services::ScopedService<VfxSystem> {
public:
    // Editor-set.
    std::shared_ptr<CastOriginData> _vfxCastOriginData;

    void Setup() override;
    void Dispose() override { services::ScopeCore::Dispose(); }

    void UpdateMonsterPositions(MonsterAbility& monsterAbility) override;
    void PlayEffects(std::shared_ptr<RoundAbility> roundAbility) override;
    tasks::Task<void> PlayEffectsAsync(
        std::shared_ptr<ActionOutputDbo> outputDbo,
        std::optional<ActionOutputList> simultaneousOutputs) override;
    tasks::Task<void> InstantiateVfxAsync(
        std::optional<std::vector<IMonsterWithPhoto>> allyMonsters,
        std::optional<std::vector<IMonsterWithPhoto>> enemyMonsters) override;

    // The records of the match and of the current ability use; the current round ability.
    const std::shared_ptr<MonsterAbilityMap>& MonstersAbility() const { return _monstersAbility; }
    const std::shared_ptr<MonsterAbilityMap>& CurrentMonstersAbility() const {
        return _currentMonstersAbility;
    }
    const std::shared_ptr<RoundAbility>& CurrentRoundAbility() const { return _roundAbility; }
    MultipleObjectsPool<VfxBehaviorController>* Pools() { return _multipleObjectsPool.get(); }

protected:
    void OnScopeEnd() override;

private:
    struct Marked {
        std::shared_ptr<MonsterAbility> source;
        std::shared_ptr<MonsterAbility> target;
    };
    Marked GetMonstersAbilityPosition(const ActionOutputDbo& output,
                                      const std::optional<ActionOutputList>& simultaneous);
    void InstanceAllEffects(const std::vector<VfxCoreInfo>& steps);
    void MonsterTakeFeedback();
    void ReleaseAll();
    CastOriginMap ScreenOrigins() const;
    std::shared_ptr<VfxSystem> Self() {
        return std::static_pointer_cast<VfxSystem>(shared_from_this());
    }

    static tasks::Task<void> PrepareAbility(std::shared_ptr<VfxSystem> self, std::string id);
    static tasks::Task<void> PrepareSteps(std::shared_ptr<VfxSystem> self,
                                          std::vector<VfxCoreInfo> steps);
    static tasks::Task<void> InstantiateEffect(std::weak_ptr<VfxSystem> weak, VfxCoreInfo step);
    static tasks::Task<void> PlayRound(std::shared_ptr<VfxSystem> self,
                                       std::shared_ptr<ActionOutputDbo> outputDbo,
                                       std::optional<ActionOutputList> simultaneousOutputs);
    static tasks::Task<void> Instantiate(std::shared_ptr<VfxSystem> self,
                                         std::vector<IMonsterWithPhoto> allies,
                                         std::vector<IMonsterWithPhoto> enemies);

    std::unique_ptr<MultipleObjectsPool<VfxBehaviorController>> _multipleObjectsPool;
    std::shared_ptr<MonsterAbilityMap> _monstersAbility = std::make_shared<MonsterAbilityMap>();
    std::shared_ptr<MonsterAbilityMap> _currentMonstersAbility =
        std::make_shared<MonsterAbilityMap>();
    std::shared_ptr<RoundAbility> _roundAbility;
    std::shared_ptr<IAbilityService> _abilityService;
    std::shared_ptr<IAudioService> _audioService;
};

}  // namespace gorvane
