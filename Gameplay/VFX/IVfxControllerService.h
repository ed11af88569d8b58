#pragma once
// The visual effects service of the battle scene: builds the effects' record of every battle
// monster with its effect pools, and plays a resolved action's ability effects, applying the
// server's hit to the reached monsters at the effect's feedback moment.
#include <memory>
#include <optional>
#include <vector>

#include "Backend/Dbos/ActionOutputDbo.h"
#include "Gameplay/Monsters/IMonster.h"
#include "Gameplay/VFX/MonsterAbility.h"
#include "Gameplay/VFX/RoundAbility.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// A spawned battle monster with its photo (empty until the loader takes it).
struct IMonsterWithPhoto {
    std::shared_ptr<IMonster> Monster;
    std::shared_ptr<engine::Sprite> MonsterPhoto;
};

using ActionOutputList = std::vector<std::shared_ptr<ActionOutputDbo>>;

class IVfxControllerService {
public:
    virtual ~IVfxControllerService() = default;

    // Fills the record's world cast origins from the cast origin data.
    virtual void UpdateMonsterPositions(MonsterAbility& monsterAbility) = 0;
    // Makes the round ability current (when given) and starts its effect steps.
    virtual void PlayEffects(std::shared_ptr<RoundAbility> roundAbility) = 0;
    // Builds the round ability of a resolved action and plays it; `simultaneousOutputs` is the
    // action's simultaneous group (the output included), or none.
    virtual tasks::Task<void> PlayEffectsAsync(
        std::shared_ptr<ActionOutputDbo> outputDbo,
        std::optional<ActionOutputList> simultaneousOutputs) = 0;
    // Builds both sides' records in slot order and prepares the effect pools.
    virtual tasks::Task<void> InstantiateVfxAsync(
        std::optional<std::vector<IMonsterWithPhoto>> allyMonsters,
        std::optional<std::vector<IMonsterWithPhoto>> enemyMonsters) = 0;
};

}  // namespace gorvane
