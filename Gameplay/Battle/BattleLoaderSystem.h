#pragma once
// The battle loader (IBattleLoaderService): one per joined match, created by the delivery of
// AfterJoinMatchEvent and ended with the match scope (re-authentication included).
//
// It turns the server's loading message into a ready battle: it lets the loading screen finish
// its match-found animation (at most 2 s), has the battle service spawn both teams, photographs
// every monster (1024 x 512) with one photo monster, one after another, own monsters first,
// prepares the effects and the effect data, hands the HUD, the arena and the loading screen
// what they need, and then either holds the loading screen and reports the end of loading
// (first load: the match service then sends LoadingReady and PlayerIsDone) or sends
// PlayerIsDone itself (a rejoin). A loading message without a side asks the server again.
//
// A run that fails is reported through the shared error report; confirming it leaves the match
// and opens the home screen, so the battle's overlay never stays up for good. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Battle/IBattleService.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IAbilityService;
class IMatchService;
class IMonsterPersistence;
class IMonsterSpawnService;
class IVfxControllerService;
class ScreenData;

class BattleLoaderSystem : public IBattleLoaderService,
                           public std::enable_shared_from_this<BattleLoaderSystem>,
                           public services::ScopedService<BattleLoaderSystem> {
public:
    static constexpr int TextureWidth = 1024;
    static constexpr int TextureHeight = 512;
    static constexpr int MillisecondsDelay = 7000;  // hold of the loading screen, first load
    static constexpr int OneSecondDelay = 1000;     // before the start-of-battle animations
    static constexpr double AnimationFallbackSeconds = 2.0;

    static constexpr std::string_view PreparingMonstersText = "Preparing Monsters for Battle...";
    static constexpr std::string_view LoadingArenaText = "Loading Battle Arena...";
    static constexpr std::string_view MonstersReadyText = "Monsters are ready to Fight...";
    static constexpr std::string_view HeadingToArenaText = "Heading to Battle Arena...";
    static constexpr std::string_view LoadingFailedMessage =
        "The battle could not be loaded. You will return to the home screen.";

    // A new loader; `homeScreenData` is where a failed loading run returns to.
    static std::shared_ptr<BattleLoaderSystem> Provide(
        std::shared_ptr<ScreenData> homeScreenData = nullptr);

    BattleLoaderSystem() = default;
    BattleLoaderSystem(const BattleLoaderSystem&) = delete;
    BattleLoaderSystem& operator=(const BattleLoaderSystem&) = delete;

    void Dispose() override { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    bool BattleMatchFoundAnimationFinished() const { return _battleMatchFoundAnimationFinished; }

    // One loading run; `reconnect` takes the rejoin path. Fails at the step that fails.
    tasks::Task<void> SetupLoading(LoadingInfoMessage message, bool reconnect);

private:
    void Initialize();
    void HandleLoadingInfo(const LoadingInfoEvent& e);
    void HandleReconnectMatch(const ReconnectMatchEvent& e);

    // A run as the event handlers start it: a failure goes to the shared error report.
    tasks::Task<void> RunLoading(LoadingInfoMessage message, bool reconnect);
    tasks::Task<void> AnimationFallback();
    tasks::Task<std::vector<MonsterRoundCardType>> SetMonsterRoundCardList(
        const UserBattleInfo& userBattleInfo, std::shared_ptr<IMonster> pictureMonster);
    tasks::Task<std::shared_ptr<engine::Sprite>> GetMonsterSprite(
        MonsterDbo monsterDbo, std::shared_ptr<IMonster> pictureMonster);
    void ReportFailure(const std::string& reason);

    // Where a failed loading run returns to.
    std::shared_ptr<ScreenData> _homeScreenData;
    std::shared_ptr<IBattleService> _battleService;
    std::shared_ptr<IMonsterPersistence> _monsterPersistence;
    std::shared_ptr<IMonsterSpawnService> _monsterSpawnService;
    std::shared_ptr<IMatchService> _matchService;
    std::shared_ptr<IVfxControllerService> _vfxControllerService;
    std::shared_ptr<IAbilityService> _abilityService;
    bool _battleMatchFoundAnimationFinished = false;
};

}  // namespace gorvane
