/*
 * Runs the loading of one match in a single coroutine, SetupLoading, whose steps await one
 * another, so a step that throws skips the rest. Loading and reconnect messages enter through the
 * event handlers, which start the run under RunLoading; that turns a failure into an error popover
 * leading home. The spawned teams come back from the battle service, gain photos and records here,
 * and travel on to the other systems in events, raised in the order in which the scene is built.
 * The animation flag is the state that the event handler, the fallback timer and the run share.
 */
#include "Gameplay/Battle/BattleLoaderSystem.h"

#include <stdexcept>
#include <utility>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/ServiceScopes.h"
#include "Gameplay/Abilities/IAbilityService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/IMonsterSpawnService.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Platform/Device/Device.h"
#include "Platform/Log/Log.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

namespace {

// Turns a missing service into an exception at the step that needs it, so that RunLoading reports
// it by name. The lookups in Initialize can therefore come back null without harm until a run uses
// them.
template <class S>
std::shared_ptr<S> Require(std::shared_ptr<S> service, const char* name) {
    if (!service)
        throw std::runtime_error(std::string("BattleLoaderSystem: no ") + name);
    return service;
}

BattleLoadingPlayerInfo PlayerInfo(const UserBattleInfo& info,
                                   const std::vector<MonsterRoundCardType>& cards) {
    return BattleLoadingPlayerInfo{info.AvatarId.Str(), info.Rank.Str(), info.Nickname.Str(),
                                   cards};
}

// Pairs monsters and cards by NFT id, not by position, because a side may hold null monsters. The
// first matching card wins, and a monster without one keeps the photo it had. The side is unset
// when the battle service spawned nothing for lack of its own services.
void AttachPhotos(std::optional<std::vector<IMonsterWithPhoto>>& side,
                  const std::vector<MonsterRoundCardType>& cards) {
    if (!side)
        return;
    for (auto& entry : *side) {
        if (!entry.Monster)
            continue;
        for (const auto& card : cards)
            if (card.MonsterDbo.NftId.Str() == entry.Monster->nftId()) {
                entry.MonsterPhoto = card.MonsterPhoto;
                break;
            }
    }
}

std::vector<MonsterDbo> Records(const std::vector<MonsterRoundCardType>& cards) {
    std::vector<MonsterDbo> records;
    records.reserve(cards.size());
    for (const auto& card : cards)
        records.push_back(card.MonsterDbo);
    return records;
}

// Asks the monsters of one side for their start-of-battle animation. A missing side, monster,
// component set or state machine is passed over, so one incomplete monster does not stop the
// others.
void RequestStartBattle(const std::optional<std::vector<IMonsterWithPhoto>>& side) {
    if (!side)
        return;
    for (const auto& entry : *side) {
        if (!entry.Monster)
            continue;
        const auto components = entry.Monster->MonsterComponents();
        if (components && components->AnimationStateMachine())
            components->AnimationStateMachine()->RequestChangeAnimation(AnimActionType::StartBattle,
                                                                        true);
    }
}

// What the error popover's confirmation does after a failed loading run.
tasks::Task<void> LeaveToHome(std::shared_ptr<ScreenData> home) {
    if (auto matchmaking = services::GetService<IMatchmakingService>()) {
        // The outcome of leaving is dropped on purpose: a failed leave must not keep the player
        // from reaching the home screen below.
        tasks::Task<void> leave = matchmaking->LeaveMatchAsync();
        co_await tasks::Try(leave);
    }
    auto ui = services::GetService<IUIService>();
    // Provide accepts a null home screen; in that case the match is left but no screen is opened.
    if (!ui || !home)
        co_return;
    tasks::Task<std::shared_ptr<IUIScreen>> open =
        ui->OpenScreenAsync(std::move(home), true, LoadingType::Default);
    co_await open;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<BattleLoaderSystem> BattleLoaderSystem::Provide(
    std::shared_ptr<ScreenData> homeScreenData) {
    // Initialize runs after make_shared because shared_from_this works only once a shared_ptr owns
    // the object.
    auto loader = std::make_shared<BattleLoaderSystem>();
    loader->_homeScreenData = std::move(homeScreenData);
    loader->Initialize();
    return loader;
}

void BattleLoaderSystem::Initialize() {
    _battleService = services::GetService<IBattleService>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _monsterSpawnService = services::GetService<IMonsterSpawnService>();
    _matchService = services::GetService<IMatchService>();
    _vfxControllerService = services::GetService<IVfxControllerService>();
    _abilityService = services::GetService<IAbilityService>();
    ClaimSlot<IBattleLoaderService>();
    // Without an event bus there is nothing to listen to, so the loader stays idle unless
    // SetupLoading is called directly.
    if (!Bus())
        return;
    EndWith<MatchScope>();
    // Failing to get the lock is only logged; this loader still listens and runs.
    if (!LockEvent<FinishedBattleLoadingEvent>())
        log::Warning("BattleLoaderSystem: another loader still holds FinishedBattleLoadingEvent");
    Listen<LoadingInfoEvent>(&BattleLoaderSystem::HandleLoadingInfo);
    Listen<ReconnectMatchEvent>(&BattleLoaderSystem::HandleReconnectMatch);
    ListenWith<FinishedBattleLoadingScreenAnimationEvent>(
        [](BattleLoaderSystem& self, const FinishedBattleLoadingScreenAnimationEvent&) {
            self._battleMatchFoundAnimationFinished = true;
        });
}

void BattleLoaderSystem::HandleLoadingInfo(const LoadingInfoEvent& e) {
    RunLoading(e.Message, false).Forget();
}

void BattleLoaderSystem::HandleReconnectMatch(const ReconnectMatchEvent& e) {
    RunLoading(ReconnectMatchEvent::ConvertToBeginMatchMessage(e), true).Forget();
}

tasks::Task<void> BattleLoaderSystem::RunLoading(LoadingInfoMessage message, bool reconnect) {
    tasks::Task<void> run = SetupLoading(std::move(message), reconnect);
    // Try captures the exception of the run as an outcome. The handlers start this coroutine with
    // Forget, so nobody else waits for the result.
    tasks::Outcome<void> outcome = co_await tasks::Try(run);
    // A canceled run is an expected end and shows no popover.
    if (!outcome && !outcome.Canceled())
        ReportFailure(outcome.Message());
}

void BattleLoaderSystem::ReportFailure(const std::string& reason) {
    log::Error("Error: BattleLoaderSystem: the loading run failed: {}", reason);
    ResponseErrorEvent report;
    report.ErrorMessage = std::string(LoadingFailedMessage);
    report.IsConnectedToInternet = device::IsInternetReachable();
    // The callback holds its own reference to the home screen data and not the loader, so it still
    // works when confirmed after the loader is gone.
    report.ErrorCallback = [home = _homeScreenData] { LeaveToHome(home).Forget(); };
    Raise(report);
}

// Runs beside the wait in SetupLoading and sets the same flag as the screen's event. Whichever
// comes first ends the wait, so a loading screen that never answers costs 2 s instead of blocking
// the match.
tasks::Task<void> BattleLoaderSystem::AnimationFallback() {
    co_await tasks::DelaySeconds(AnimationFallbackSeconds);
    _battleMatchFoundAnimationFinished = true;
}

// ---- the loading run ----------------------------------------------------------------------

tasks::Task<void> BattleLoaderSystem::SetupLoading(LoadingInfoMessage message, bool reconnect) {
    // Looked up again for each run, so a battle service registered after Initialize is picked up.
    _battleService = services::GetService<IBattleService>();
    // One null monster list is enough to give up this run. The reply to the request arrives as a
    // new message and starts a run of its own, hence the return without an error.
    if (message.SelfUserBattleInfo.Monsters.IsNull() ||
        message.EnemyUserBattleInfo.Monsters.IsNull()) {
        log::Warning("BattleLoaderSystem: a loading message without a side; asking again");
        tasks::Task<void> request =
            Require(_matchService, "match service")->SendRequestToReceiveNewLoadMessage();
        co_await request;
        co_return;
    }
    co_await tasks::NextFrame();

    Raise(StartBattleLoadingScreenAnimationEvent(""));
    AnimationFallback().Forget();
    // Polls once per frame. Both writers of the flag run on the main thread, so the wait has to
    // yield to let them in.
    while (!_battleMatchFoundAnimationFinished) {
        log::Info("Waiting for animation to finish");
        co_await tasks::NextFrame();
    }

    Raise(LoadingBattleTextEvent{std::string(PreparingMonstersText)});
    // Spawning comes first because the photos and the effects below are attached to the monsters
    // it returns.
    tasks::Task<BattleMonstersData> spawnSides =
        Require(_battleService, "battle service")->SetupMonstersAsync(message);
    BattleMonstersData sides = co_await spawnSides;
    tasks::Task<std::shared_ptr<IMonster>> spawnPicture =
        Require(_monsterPersistence, "monster roster")->SpawnMonsterToTakePicture();
    std::shared_ptr<IMonster> pictureMonster = co_await spawnPicture;
    if (!pictureMonster)
        throw std::runtime_error("BattleLoaderSystem: no photo monster");

    co_await tasks::NextFrame();
    Raise(LoadingBattleTextEvent{std::string(LoadingArenaText)});
    // The enemy photos start only after the own ones are done: both use the same photo monster,
    // and overlapping runs would dress it for one record while another is being rendered.
    tasks::Task<std::vector<MonsterRoundCardType>> selfPhotos =
        SetMonsterRoundCardList(message.SelfUserBattleInfo, pictureMonster);
    const std::vector<MonsterRoundCardType> selfCards = co_await selfPhotos;
    tasks::Task<std::vector<MonsterRoundCardType>> enemyPhotos =
        SetMonsterRoundCardList(message.EnemyUserBattleInfo, pictureMonster);
    const std::vector<MonsterRoundCardType> enemyCards = co_await enemyPhotos;
    // Photos and records go into the sides before SetupBattleLoadingUIEvent hands them out, so the
    // receivers get complete data.
    AttachPhotos(sides.SelfMonsters, selfCards);
    AttachPhotos(sides.EnemyMonsters, enemyCards);
    sides.SelfMonstersDbo = Records(selfCards);
    sides.EnemyMonsterDbo = Records(enemyCards);

    co_await tasks::NextFrame();
    Raise(LoadingBattleTextEvent{std::string(MonstersReadyText)});
    tasks::Task<void> effects = Require(_vfxControllerService, "effects service")
                                    ->InstantiateVfxAsync(sides.SelfMonsters, sides.EnemyMonsters);
    co_await effects;
    tasks::Task<void> effectData = Require(_abilityService, "ability service")
                                       ->SetupEffectsData(message.PreloadMatchEffectSpecs.Items());
    co_await effectData;

    // Raised after the effects and effect data are ready, so neither is still loading when the HUD
    // and the arena are set up.
    Raise(SetupBattleHudEvent(message.SelfUserBattleInfo, message.EnemyUserBattleInfo,
                              message.BattleTime, selfCards, enemyCards));
    Raise(SetupBattleEnvironmentEvent{message.BackgroundIndex, message.SoundIndex});

    co_await tasks::NextFrame();
    Raise(LoadingBattleTextEvent{std::string(HeadingToArenaText)});
    // This event also carries the spawned sides back to the battle system, which keeps them for
    // round resets and win animations. It is needed on both the first load and the rejoin path.
    Raise(SetupBattleLoadingUIEvent{PlayerInfo(message.SelfUserBattleInfo, selfCards),
                                    PlayerInfo(message.EnemyUserBattleInfo, enemyCards), sides});
    // All photos are taken by now. The service can be null here only if both sides had no records,
    // since GetMonsterSprite requires it.
    if (_monsterSpawnService)
        _monsterSpawnService->RemoveMonster(pictureMonster);

    // The rejoin path reports to the server itself and ends here: no hold, no
    // FinishedLoadingUIScreenEvent and no start-of-battle animations.
    if (reconnect) {
        tasks::Task<void> done =
            Require(_matchService, "match service")->SendInputPlayerIsDone("isDone");
        co_await done;
        if (services::EventBus* bus = Bus())
            bus->Invoke(FinishedLoadingEvent(true));
        co_return;
    }

    // The loading screen stays for 7000 ms, then both finish events go out. The animations follow
    // 1000 ms later, about 8 s after the hold began, so that they play once loading has been
    // reported as finished.
    co_await tasks::Delay(MillisecondsDelay);
    Raise(FinishedLoadingUIScreenEvent{});
    Raise(FinishedBattleLoadingEvent{});
    co_await tasks::Delay(OneSecondDelay);
    RequestStartBattle(sides.EnemyMonsters);
    RequestStartBattle(sides.SelfMonsters);
}

tasks::Task<std::vector<MonsterRoundCardType>> BattleLoaderSystem::SetMonsterRoundCardList(
    const UserBattleInfo& userBattleInfo, std::shared_ptr<IMonster> pictureMonster) {
    // Taken out of the message before the first await, so the loop works on its own list. Cards
    // come out in record order, one photo at a time.
    const std::vector<MonsterDbo> records = userBattleInfo.Monsters.Items();
    std::vector<MonsterRoundCardType> cards;
    for (const auto& record : records) {
        tasks::Task<std::shared_ptr<engine::Sprite>> photo =
            GetMonsterSprite(record, pictureMonster);
        std::shared_ptr<engine::Sprite> sprite = co_await photo;
        cards.push_back(MonsterRoundCardType{record, std::move(sprite)});
    }
    co_return cards;
}

// Dresses the shared photo monster as the given record, renders it and reads the result into a new
// image. The caller awaits this before the next record, because the next dressing changes the same
// monster.
tasks::Task<std::shared_ptr<engine::Sprite>> BattleLoaderSystem::GetMonsterSprite(
    MonsterDbo monsterDbo, std::shared_ptr<IMonster> pictureMonster) {
    tasks::Task<void> dress = Require(_monsterSpawnService, "monster spawn service")
                                  ->SetMonsterData(pictureMonster, std::move(monsterDbo));
    co_await dress;
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> render =
        pictureMonster->SinglePhotoTextureAsync();
    std::shared_ptr<render2d::RenderTexture> target = co_await render;
    if (!target)
        throw std::runtime_error("BattleLoaderSystem: the photo monster has no render target");
    // The same rectangle, 0, 0 to 1024, 512, bounds the pixels read and the sprite made from them,
    // so the two must change together.
    const engine::Rect rect{0, 0, static_cast<float>(TextureWidth),
                            static_cast<float>(TextureHeight)};
    std::shared_ptr<engine::Texture2D> image = render2d::ReadPixels(*target, rect);
    image->Apply();
    co_return render2d::CreateSprite(std::move(image), rect, {0, 0});
}

}  // namespace gorvane
