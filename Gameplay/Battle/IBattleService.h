#pragma once
// The client side of one battle (one per joined match): the spawned monsters, the two sides and
// what the result screen reads at the end.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MissionDbo.h"
#include "Backend/Struct/AnimationSlot.h"
#include "Backend/Struct/UserPresence.h"
#include "Gameplay/Battle/BattleTypes.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IBattleService {
public:
    using MonsterMap = std::map<std::string, std::shared_ptr<IMonster>>;
    using AnimationSetMap = std::map<std::string, std::vector<AnimationSlot>>;

    virtual ~IBattleService() = default;

    virtual std::optional<bool> IsWinner() const = 0;
    virtual std::vector<float>& expEarned() = 0;
    virtual std::vector<float>& expToNextLevel() = 0;
    virtual float& LootpotWon() = 0;
    virtual std::vector<MissionDbo>& postBattleMissionData() = 0;
    virtual std::vector<MissionDbo>& preBattleMissionData() = 0;
    virtual void SetupResultBattleScreenQuit() = 0;
    // Spawns both sides; the photos and record arrays are left to the caller.
    virtual tasks::Task<BattleMonstersData> SetupMonstersAsync(LoadingInfoMessage message) = 0;
    virtual std::string& EnemyName() = 0;
    virtual std::shared_ptr<UserPresence>& Enemy() = 0;
    virtual const std::vector<RoundResult>& RoundResults() const = 0;
    virtual BattleMonstersData BattleMonsters() const = 0;
    virtual AnimationSetMap& MonsterAnimationSets() = 0;
    virtual const MonsterMap& Monsters() const = 0;
    virtual const std::vector<MonsterDbo>& UpdatedMonsters() const = 0;
};

// The battle loader of one match: everything starts from events.
class IBattleLoaderService {
public:
    virtual ~IBattleLoaderService() = default;
    virtual void Dispose() = 0;
};

}  // namespace gorvane
