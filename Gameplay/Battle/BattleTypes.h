#pragma once
// The two sides of one battle and what the loading screen shows of each player. Value records,
// every array in the order of the loading message's monster lists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Events/MatchEvents.h"
#include "Gameplay/VFX/IVfxControllerService.h"

namespace gorvane {

// A side that is absent (none) differs from one without monsters (empty).
struct BattleMonstersData {
    std::optional<std::vector<IMonsterWithPhoto>> SelfMonsters;
    std::optional<std::vector<MonsterDbo>> SelfMonstersDbo;
    std::optional<std::vector<IMonsterWithPhoto>> EnemyMonsters;
    std::optional<std::vector<MonsterDbo>> EnemyMonsterDbo;
};

struct BattleLoadingPlayerInfo {
    std::string AvatarId;
    std::string Rank;
    std::string Nickname;
    std::vector<MonsterRoundCardType> Monsters;
};

// Raised by the battle loader once per loading run.
struct SetupBattleLoadingUIEvent {
    BattleLoadingPlayerInfo SelfUserBattleInfo;
    BattleLoadingPlayerInfo EnemyUserBattleInfo;
    BattleMonstersData BattleMonsters;
};

// One finished round of a match; `RoundIndex` is the number of results recorded before it.
class RoundResult {
public:
    RoundResult(bool isWinner, std::int32_t roundIndex, std::vector<float> expEarns,
                float lootpotWon, float lootpotLost)
        : _isWinner(isWinner),
          _roundIndex(roundIndex),
          _expEarns(std::move(expEarns)),
          _lootpotWon(lootpotWon),
          _lootpotLost(lootpotLost) {}

    bool IsWinner() const { return _isWinner; }
    std::int32_t RoundIndex() const { return _roundIndex; }
    const std::vector<float>& ExpEarns() const { return _expEarns; }
    float LootpotWon() const { return _lootpotWon; }
    float LootpotLost() const { return _lootpotLost; }

private:
    bool _isWinner;
    std::int32_t _roundIndex;
    std::vector<float> _expEarns;
    float _lootpotWon;
    float _lootpotLost;
};

}  // namespace gorvane
