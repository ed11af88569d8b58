#pragma once
// The battle service (IBattleService): one per joined match, created by the delivery of
// AfterJoinMatchEvent and ended with the match scope.
//
// During loading it spawns both sides; during the battle it plays every ActionOutput message in
// order, DelayBetweenOutputs apart (the consecutive outputs of one area ability as one group),
// and hands each monster the server's records; at a new round it resets every monster; at the
// end it keeps the winner, the experience, the loot pot result, the round results and a mission
// snapshot for the result screen. It computes no game value. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAbilityService;
class IAuthenticationService;
class IBattleVisualEffectsService;
class IGlobalDatabaseService;
class IItemService;
class IMatchService;
class IMonsterPersistence;
class IMonsterRosterData;
class IProgressData;
class IVfxControllerService;
struct SetupBattleLoadingUIEvent;

class BattleSystem : public IBattleService,
                     public std::enable_shared_from_this<BattleSystem>,
                     public services::ScopedService<BattleSystem> {
public:
    static constexpr std::string_view SlamId = "slam";
    static constexpr std::string_view ReflectionId = "reflection";
    static constexpr int DelayBetweenOutputs = 250;  // ms after each output or group

    static std::shared_ptr<BattleSystem> Provide();

    BattleSystem() = default;
    BattleSystem(const BattleSystem&) = delete;
    BattleSystem& operator=(const BattleSystem&) = delete;

    void Dispose() { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    // ---- IBattleService ----
    std::optional<bool> IsWinner() const override { return _isWinner; }
    std::vector<float>& expEarned() override { return _expEarned; }
    std::vector<float>& expToNextLevel() override { return _expToNextLevel; }
    float& LootpotWon() override { return _lootpotWon; }
    std::vector<MissionDbo>& postBattleMissionData() override { return _postBattleMissionData; }
    std::vector<MissionDbo>& preBattleMissionData() override { return _preBattleMissionData; }
    void SetupResultBattleScreenQuit() override {}
    tasks::Task<BattleMonstersData> SetupMonstersAsync(LoadingInfoMessage message) override;
    std::string& EnemyName() override { return _enemyName; }
    std::shared_ptr<UserPresence>& Enemy() override { return _enemy; }
    const std::vector<RoundResult>& RoundResults() const override { return _roundResults; }
    BattleMonstersData BattleMonsters() const override { return _battleMonsters; }
    AnimationSetMap& MonsterAnimationSets() override { return _monsterAnimationSets; }
    const MonsterMap& Monsters() const override { return _monsters; }
    const std::vector<MonsterDbo>& UpdatedMonsters() const override { return _updatedMonsters; }

    float LootpotLost() const { return _lootpotLost; }
    const std::string& CurrentMonsterAction() const { return _currentMonsterAction; }

    // One run per ActionOutput message: every output in message order, DelayBetweenOutputs
    // after each output or group.
    tasks::Task<void> ResolveActionOutputsAsync(std::shared_ptr<ActionOutputMessage> message);
    // True when the catalogue, the effects, the effect controller and the player data services
    // are all there (each is looked up only while still missing).
    bool EnsureServicesAssigned();

private:
    using OutputPtr = std::shared_ptr<ActionOutputDbo>;
    using OutputGroup = std::shared_ptr<const std::vector<OutputPtr>>;

    void Initialize();

    void HandleBeginMatch(const BeginMatchMessageReceivedEvent& e);
    void HandleBeginRound(const BeginRoundMessageReceivedEvent& e);
    void HandleActionOutput(const ActionOutputMessageReceivedEvent& e);
    void HandleNewRound(const NewRoundMessageReceivedEvent& e);
    void HandleEndMatch(const EndMatchMessageReceivedEvent& e);
    void HandleForceEndMatch();
    void HandleSetupBattleLoadingUI(const SetupBattleLoadingUIEvent& e);
    void HandlePlayVfx();

    void Dispatch(const OutputPtr& output, const OutputGroup& group);
    tasks::Task<void> ResolveUseAbilityOutputAsync(OutputPtr output, OutputGroup group);
    void ResolveUseItemOutput(const OutputPtr& output);
    tasks::Task<void> PlayItemOutputAsync(OutputPtr output);
    tasks::Task<void> PlayVfxAsync(std::shared_ptr<VfxOutput> output);

    std::shared_ptr<IMonster> FindMonster(const MonsterDbo& record) const;
    bool IsSelfMonster(const std::shared_ptr<IMonster>& monster) const;
    void SaveRoundResult(bool isWinner, std::vector<float> expEarned, float lootpotWon,
                         float lootpotLost);
    tasks::Task<void> SavePreBattleMissionData();
    tasks::Task<void> SavePostBattleMissionData();
    tasks::Task<std::optional<std::vector<MissionDbo>>> FetchMissionList();

    void OnScopeEnd() override;

    std::shared_ptr<IAbilityService> _abilityService;
    MonsterMap _monsters;
    std::optional<bool> _isWinner;
    std::string _currentMonsterAction;
    std::shared_ptr<IGlobalDatabaseService> _globalDatabaseService;
    std::shared_ptr<IBattleVisualEffectsService> _visualEffectsService;
    std::shared_ptr<IVfxControllerService> _vfxControllerService;
    std::shared_ptr<IItemService> _itemService;
    std::shared_ptr<IMonsterRosterData> _userDatabaseService;
    std::shared_ptr<IProgressData> _progressData;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMatchService> _matchService;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    BattleMonstersData _battleMonsters;
    std::vector<MonsterDbo> _updatedMonsters;
    std::vector<RoundResult> _roundResults;
    // The match ended (the server's end or a quit): its last round is recorded.
    bool _matchEnded = false;
    std::shared_ptr<VfxOutput> _vfxOutput;
    AnimationSetMap _monsterAnimationSets;
    std::vector<float> _expEarned;
    std::vector<MissionDbo> _postBattleMissionData;
    std::vector<MissionDbo> _preBattleMissionData;
    std::vector<float> _expToNextLevel;
    float _lootpotWon = 0;
    float _lootpotLost = 0;
    std::string _enemyName;
    std::shared_ptr<UserPresence> _enemy;
};

}  // namespace gorvane
