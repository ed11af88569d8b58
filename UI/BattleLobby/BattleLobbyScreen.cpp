/*
 * Runs the battle lobby: it lays out the team, stores team changes on the server, joins matches
 * and leaves for the battle or the monster picker. Setup starts a coroutine that finds the
 * services, listens to the bus, wires the buttons, spawns the figures, prepares the panels and
 * then reports the loading as finished, in that order. From then on events drive it: a team change
 * switches the match buttons by the server's answer, a found match is joined, and the event after
 * the join opens the battle. The flags _setupRunning, _joining, _openingBattle and _closed keep
 * these overlapping flows from running twice or into each other. Work that can outlast the lobby
 * holds a weak pointer to it or its own copies of what it needs.
 */
#include "UI/BattleLobby/BattleLobbyScreen.h"

#include <set>

#include "Audio/ButtonAudioPlayer.h"
#include "Audio/IAudioService.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Payloads/SetBattleMonstersPayload.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IBattleTeamData.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/IProgressData.h"
#include "Backend/Services/IWalletData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Parse.h"
#include "Platform/Text/Strings.h"
#include "Platform/Tween/Tweens.h"
#include "Rendering/MainCamera.h"
#include "UI/BattleLobby/LobbyTeamPanels.h"
#include "UI/BattleLobby/MatchmakingControls.h"
#include "UI/BattleLobby/TeamSpawnPoints.h"
#include "UI/Core/WeakCall.h"
#include "UI/LobbyEquip/PopupEquipItemSystem.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterOverview/NavigationWidgets.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/TutorialScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenSpec.h"

namespace gorvane {

namespace {

std::string ModeText(int count) {
    return text::Format(BattleLobbyScreen::BattleModeText, count);
}

// The move's tween (none when it is made at once).
tween::TweenPtr MoveLocalY(const std::shared_ptr<ui::Label>& label, float y, float seconds) {
    if (!label)
        return nullptr;
    engine::GameObject& object = *label->gameObject();
    // A move still under way on this label is stopped first; otherwise it would go on pulling the
    // label away from its new place.
    tween::TweenManager::Instance().Kill(&object);
    engine::Vector3 target = object.transform().localPosition;
    target.y = y;
    if (seconds > 0)
        return tween::LocalMove(object, target, seconds, true);
    object.transform().localPosition = target;
    return nullptr;
}

// Accepts null and destroyed labels, because the end of a tween calls it with a weak pointer that
// may have expired.
void SetLabelShown(const std::shared_ptr<ui::Label>& label, bool shown) {
    if (label && !label->IsDestroyed())
        label->SetEnabled(shown);
}

// True when the screen's scene has a name and is registered with the running engine, so that
// opening it can be tried at all.
bool ScreenAvailable(const std::shared_ptr<ScreenData>& data) {
    engine::Engine* engine = engine::Engine::Current();
    return data && !data->SceneName().empty() && engine &&
           engine->scenes().IsRegistered(data->SceneName());
}

}  // namespace

// n is the new count of picked monsters, p the previous one. The outdated text leaves the middle
// while the updated one moves in. From 0 to 2, for example, the prompt leaves and the text for 2
// with "  BATTLE" comes in; from 2 to 2 nothing moves and updated stays unset.
BattleLobbyScreen::Headline BattleLobbyScreen::HeadlineFor(int n, int p) {
    Headline h;
    if (n == p) {
        h.outdated = n == 0 ? std::string(SelectMonster) : ModeText(n);
        h.suffix = n == 0 ? "" : "  BATTLE";
    } else if (n > 0 && p > 0) {
        // With a count on both sides, the word BATTLE goes to the separate suffix label and only
        // the count texts move.
        h.outdated = ModeText(p);
        h.updated = ModeText(n);
        h.suffix = " BATTLE";
        h.animates = true;
    } else if (n == 0) {
        // The prompt carries no BATTLE, so when one side is the prompt the word travels inside the
        // count's text and the suffix stays empty.
        h.outdated = ModeText(p) + "  BATTLE";
        h.updated = std::string(SelectMonster);
        h.animates = true;
    } else {
        h.outdated = SelectMonster;
        h.updated = ModeText(n) + "  BATTLE";
        h.animates = true;
    }
    return h;
}

std::string BattleLobbyScreen::UsersOnlineText(int count) {
    if (count < MinPlayersOnline)
        return "FEW USERS ONLINE";
    if (count < MaxPlayersOnline)
        return "MANY USERS ONLINE";
    return "SEVERAL USERS ONLINE";
}

// Keeps the first appearance of each id in its order and drops empty ones: {"a", "", "b", "a"}
// becomes {"a", "b"}. The result can be shorter than the input, so an index in it is no longer a
// slot number.
std::vector<std::string> BattleLobbyScreen::RemoveDuplicateStrings(
    const std::vector<std::string>& array) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const auto& id : array)
        if (!id.empty() && seen.insert(id).second)
            kept.push_back(id);
    return kept;
}

void BattleLobbyScreen::Setup() {
    UIScreen::Setup();
    // Setup returns while the set-up is still running; code that needs the finished lobby has to
    // wait for it.
    Spawn(SetupAsync());
}

tasks::Task<void> BattleLobbyScreen::SetupAsync() {
    _setupRunning = true;
    tasks::Task<bool> running = RunSetupAsync();
    auto outcome = co_await tasks::Try(running);
    // Cleared after success and failure alike, since Try catches the exception. A rejoin waits in
    // a loop on this flag and would never get on if it stayed set.
    _setupRunning = false;
    if (!outcome) {
        // The lobby stays as it is; the overlay leaves so that the player can go back.
        log::Error("BattleLobbyScreen: the set-up failed: {}", outcome.Message());
        services::Raise(FinishedLoadingEvent(false));
    }
}

tasks::Task<bool> BattleLobbyScreen::RunSetupAsync() {
    std::weak_ptr<BattleLobbyScreen> weak =
        std::static_pointer_cast<BattleLobbyScreen>(shared_from_this());
    if (!FindServices())
        co_return false;
    PrepareCanvasAndAnalytics();
    // Listening comes before the fetches and the panels' set-up, so that an event raised by one of
    // those later steps is heard.
    ListenToLobbyEvents(weak);
    SetupButtons(weak);
    ListenToStreamPresence();
    // These requests run beside the spawning and are not awaited, so a slow answer does not hold
    // up the lobby.
    StartLobbyFetches();
    tasks::Task<void> spawning = LoadAndSpawnTeamAsync();
    co_await spawning;
    // The panels follow the figures, because the profile slots show the spawned monsters.
    tasks::Task<void> preparing = SetupPanelsAsync(weak);
    co_await preparing;
    StartIntroDialogue();
    FinishLoadingEvent();
    co_return true;
}

// The bus and the services the lobby needs; false when one is missing.
bool BattleLobbyScreen::FindServices() {
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return false;
    _authenticationService = services::GetService<IAuthenticationService>();
    _audioService = services::GetService<IAudioService>();
    _userDatabaseService = services::GetService<IWalletData>();
    _battleTeamData = services::GetService<IBattleTeamData>();
    _progressData = services::GetService<IProgressData>();
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    _matchmakingService = services::GetService<IMatchmakingService>();
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    // _progressData is not part of this check; its one use here is as an argument to the intro
    // dialogue.
    if (!_authenticationService || !_audioService || !_userDatabaseService || !_battleTeamData ||
        !_monsterPersistence || !_matchmakingService || !_introDialogueProgressService) {
        log::Warning("BattleLobbyScreen: a service it needs is not running");
        return false;
    }
    return true;
}

void BattleLobbyScreen::PrepareCanvasAndAnalytics() {
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    InitializeAnalyticsOnScreen(ScreensRecorded::battle_lobby);
}

// The subscriptions are kept in _eventHandles, and Dispose removes them together.
void BattleLobbyScreen::ListenToLobbyEvents(const std::weak_ptr<BattleLobbyScreen>& weak) {
    _eventHandles.Add<SelectMonsterEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleMonsterCardSelectedEvent));
    _eventHandles.Add<SetMonstersToBattleEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleTeamMonsterSelectedEvent));
    _eventHandles.Add<MatchmakingMatchEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleMatchmakingMatchEvent));
    _eventHandles.Add<AfterJoinMatchEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleAfterJoinMatchEvent));
    _eventHandles.Add<CloseSceneEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleOnCloseSceneEvent));
    _eventHandles.Add<ShowLootPotPopUpEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleShowLootPotPopUpEvent));
    _eventHandles.Add<ConfirmSelectMonsterEvent>(
        WeakCall(*this, &BattleLobbyScreen::HandleMonsterSelectedEvent));
    _eventHandles.Add<ShowBattleRoundsEvent>([weak](const ShowBattleRoundsEvent&) {
        auto self = weak.lock();
        if (!self || self->IsDestroyed() || !self->_battleRoundsPopUp)
            return;
        // The other popups are closed before this one is initialized and shown, so that one option
        // popup is open at a time.
        self->CloseOptionPopups(OptionPopup::Rounds);
        self->_battleRoundsPopUp->Initialize();
        self->_battleRoundsPopUp->ShowPopUp();
    });
}

// The name, the navigation and match buttons; the match buttons start off.
void BattleLobbyScreen::SetupButtons(const std::weak_ptr<BattleLobbyScreen>& weak) {
    SetUsername();
    for (const auto& button : {_homeButton, _backButton, _battleModesButton}) {
        if (!button)
            continue;
        button->Setup();
        // The name is copied into the listener, so it does not depend on the button still being
        // there. It becomes the closing detail for analytics, such as "HomeButton".
        const std::string name = button->gameObject()->name();
        Hold(button->OnChangeScene.Add([weak, name] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CloseAfter(ReasonsToEnded::click_button, name);
        }));
    }
    if (_startNpcMatchButton)
        AddButtonSounds::SetupButtonAudio(
            _startNpcMatchButton, UIAudioNames::CommonButtonClick,
            WeakCall(*this, &BattleLobbyScreen::HandleMatchWithNpcRpc));
    // The match buttons come on once the stored team has been confirmed by the server.
    SetMatchButtonsInteractable(false);
}

// The listener captures nothing, because it runs on the receive thread and must not touch the
// lobby's state from there. Dispose ends it.
void BattleLobbyScreen::ListenToStreamPresence() {
    _socket = _authenticationService->FetchUserSocket();
    if (_socket)
        _streamPresenceListener = _socket->ReceivedStreamPresence().Add(
            [](const gameserver::StreamPresenceEvent& notice) {
                // Receive thread: only the log line.
                log::Info("BattleLobby Stream Presence: {} joins, {} leaves", notice.Joins.size(),
                          notice.Leaves.size());
            });
}

void BattleLobbyScreen::StartLobbyFetches() {
    Spawn(GetUsersOnline());
    Spawn(CheckForOngoingMatch());
    _userDatabaseService->FetchUserReservedPot();
}

tasks::Task<void> BattleLobbyScreen::LoadAndSpawnTeamAsync() {
    // The roster is reloaded before the team's figures are laid out: the reload clears the
    // spawned monsters, and the profile slots show the figures.
    std::shared_ptr<IMonsterPersistence> persistence = _monsterPersistence;
    tasks::Task<bool> reload = persistence->UpdateMonstersDbo(false);
    co_await reload;
    log::Info("BattleLobbyScreen: current monster {}",
              persistence->GetCurrentIndexMonsterDbo().NftId.Str());
    tasks::Task<void> merge = persistence->HandleUpdateMonsters({});
    co_await merge;

    // The team is read after the reload and the merge, so the figures match the refreshed roster.
    _team = scene_parts::TeamToLayOut(persistence->MonsterBattleTeam());
    tasks::Task<IMonsterPersistence::MonsterList> spawning = persistence->SpawnTheMonsters(
        _team, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
    co_await spawning;
}

// The managers, popups and item slots.
tasks::Task<void> BattleLobbyScreen::SetupPanelsAsync(std::weak_ptr<BattleLobbyScreen> weak) {
    SetupManagers();
    if (_lootPotPopup)
        _lootPotPopup->Initialize();
    if (_popupItem) {
        _popupItem->gameObject()->SetActive(true);
        // A copy of the pointer keeps the popup alive while its set-up is awaited.
        std::shared_ptr<PopupEquipItemSystem> popup = _popupItem;
        tasks::Task<void> preparing = popup->Setup();
        co_await preparing;
    }
    if (_monsterDataInfoManager)
        _monsterDataInfoManager->Setup();
    for (std::size_t i = 0; i < _buttonsItems.size(); ++i) {
        if (!_buttonsItems[i])
            continue;
        // The index is the item slot, and an empty entry is skipped without shifting the others:
        // the third button always opens slot 2.
        const int slot = static_cast<int>(i);
        AddButtonSounds::SetupButtonAudio(
            _buttonsItems[i], UIAudioNames::CommonButtonClick, [weak, slot] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleButtonClick(slot);
            });
    }
}

// Played only when both the dialogue and its screen were supplied. It is not awaited, so the
// loading finishes without waiting for the player to read it.
void BattleLobbyScreen::StartIntroDialogue() {
    if (_introDialogueData && _introDialogueScreenData)
        _introDialogueProgressService
            ->PlayIntroDialogue(_introDialogueData, _progressData, _eventService,
                                _introDialogueScreenData)
            .Forget();
}

// Goes through the list in its stored order, which the scene builder fixed.
void BattleLobbyScreen::SetupManagers() {
    for (const auto& manager : _managers)
        if (manager)
            manager->Setup();
}

void BattleLobbyScreen::FinishLoadingEvent() {
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::battle_lobby, GetTimeSpent()));
    if (_popupItem)
        _popupItem->ShowFirstItem();
    finishedLoading = true;
    log::Info("BattleLobbyScreen: finished loading");
}

void BattleLobbyScreen::SetUsername() {
    if (!_usernameText)
        return;
    auto session = _authenticationService ? _authenticationService->FetchUserSession() : nullptr;
    // The name is escaped because the label reads rich text, where markup in a name would
    // otherwise change how it looks. Without a session the label is emptied.
    _usernameText->SetText(session ? ui::rich_text::Escape(session->Username()) : std::string());
}

void BattleLobbyScreen::SetMatchButtonsInteractable(bool value) {
    if (_findMatchButton)
        _findMatchButton->SetInteractable(value);
    if (_startNpcMatchButton)
        _startNpcMatchButton->SetInteractable(value);
}

void BattleLobbyScreen::HandleMonsterCardSelectedEvent(const SelectMonsterEvent& e) {
    log::Info("BattleLobbyScreen MonsterCardSelected {}", e.Index);
    OpenMyMonster(e.Index, e.MonsterCard);
}

void BattleLobbyScreen::HandleTeamMonsterSelectedEvent(const SetMonstersToBattleEvent& e) {
    // The number sent as the battle mode is the count of slots, not of filled ones: three slots
    // with one monster give mode 3, while the headline below counts 1.
    SetCurrentBattleTeamAsync(e.MonstersId, static_cast<int>(e.MonstersId.size()), e.ResponseAction)
        .Forget();
    int filled = 0;
    for (const auto& id : e.MonstersId)
        if (!id.empty())
            ++filled;
    // This has to run before the preference is written: it reads the previous count from there.
    // With the order reversed, old and new would be equal and the headline would never move.
    BattleTextAnimation(filled);
    prefs::Preferences::Instance()->SetInt(MonstersSelectedPref, filled);
}

// Started without being awaited, so it takes its arguments by value and looks at the lobby again
// only through the weak pointer.
tasks::Task<void> BattleLobbyScreen::SetCurrentBattleTeamAsync(
    std::vector<std::string> monstersId, int battleMode,
    std::function<void(const SetBattleMonstersResponse&)> callback) {
    std::weak_ptr<BattleLobbyScreen> weak =
        std::static_pointer_cast<BattleLobbyScreen>(shared_from_this());
    // No match can be started from these buttons while the server has not yet confirmed the new
    // team.
    SetMatchButtonsInteractable(false);
    bool anyMonster = false;
    for (const auto& id : monstersId)
        anyMonster = anyMonster || !id.empty();
    SetBattleMonstersPayload payload;
    payload.MonstersId = json::List<json::Text>::Empty();
    for (const auto& id : RemoveDuplicateStrings(monstersId))
        payload.MonstersId.push_back(json::Text(id));
    payload.BattleMode = static_cast<BattleMode>(battleMode);
    // Falls back to the service locator when a team arrives before the lobby has looked up its
    // services.
    std::shared_ptr<IBattleTeamData> database =
        _battleTeamData ? _battleTeamData : services::GetService<IBattleTeamData>();
    SetBattleMonstersResponse response;
    if (database) {
        tasks::Task<SetBattleMonstersResponse> storing =
            database->SetBattleMonstersAsync(std::move(payload));
        // A missing service or a failed store leaves the response at its default, and the code
        // below goes on with that. The callback therefore runs on every path, even when the lobby
        // has closed in the meantime.
        auto stored = co_await tasks::Try(storing);
        if (stored)
            response = *stored;
        else
            log::Error("BattleLobbyScreen: the battle team was not stored: {}", stored.Message());
    }
    // The slot cards wait for this answer before they send the next team.
    if (callback)
        callback(response);
    auto self = weak.lock();
    if (!self || self->IsDestroyed())
        co_return;
    // An empty team leaves the buttons off whatever the server answers. With at least one monster
    // they follow Success, so a refused team cannot be taken into a match from here.
    if (anyMonster && self->_findMatchButton)
        self->SetMatchButtonsInteractable(response.Success);
}

void BattleLobbyScreen::BattleTextAnimation(int monsterCount) {
    const int previous = prefs::Preferences::Instance()->GetInt(MonstersSelectedPref, 0);
    // Both labels are put at their starting places at once, which also stops the moves of a
    // previous change. Two quick team changes thus start from the same layout.
    MoveLocalY(_battleModeOutdatedNumber, middlePosition, 0);
    MoveLocalY(_battleModeUpdatedNumber, bottomPosition, 0);
    const Headline headline = HeadlineFor(monsterCount, previous);
    if (_battleModeOutdatedNumber)
        _battleModeOutdatedNumber->SetText(headline.outdated);
    if (_battleModeUpdatedNumber && headline.updated)
        _battleModeUpdatedNumber->SetText(*headline.updated);
    if (_battleModeText)
        _battleModeText->SetText(headline.suffix);
    // Only the label in the middle is seen: the headline's window hides the other one, here
    // (and in the printed state) by switching it off.
    SetLabelShown(_battleModeOutdatedNumber, true);
    SetLabelShown(_battleModeUpdatedNumber, headline.animates);
    if (!headline.animates)
        return;
    // The tween's end may come after the label is gone, so the callback holds it weakly.
    std::weak_ptr<ui::Label> outdated = _battleModeOutdatedNumber;
    // No tween comes back when the label is missing or the duration is not positive; the old text
    // is then hidden straight away.
    if (auto leaving = MoveLocalY(_battleModeOutdatedNumber, topPosition, duration))
        leaving->OnComplete([outdated] { SetLabelShown(outdated.lock(), false); });
    else
        SetLabelShown(_battleModeOutdatedNumber, false);
    MoveLocalY(_battleModeUpdatedNumber, middlePosition, duration);
    if (_battleModeText)
        tween::PunchScale(*_battleModeText->gameObject(), engine::Vector3{1, 1, 1} * strengthMult,
                          duration, vibrato, 1);
}

void BattleLobbyScreen::HandleMatchmakingMatchEvent(const MatchmakingMatchEvent& e) {
    auto matchmaking = services::GetService<IMatchmakingService>();
    // _joining stays set after a successful join as well, so a second match event cannot start
    // another join while the battle opens.
    if (!matchmaking || _joining)
        return;
    // Only a search this lobby started is joined here (the mode picker joins its own).
    bool searching = _searchStarted;
    for (const auto& manager : _managers)
        if (auto find = std::dynamic_pointer_cast<FindMatchManager>(manager))
            searching = searching || find->CurrentState() == FindMatchState::FindingMatch;
    if (!searching)
        return;
    Spawn(JoinAsync(matchmaking, e.MatchId.Str(), false));
}

tasks::Task<void> BattleLobbyScreen::JoinAsync(std::shared_ptr<IMatchmakingService> matchmaking,
                                               std::string matchId, bool isReconnection) {
    _joining = true;
    tasks::Task<void> joining = matchmaking->JoinMatchAsync(std::move(matchId), isReconnection);
    auto joined = co_await tasks::Try(joining);
    // A joined match opens the battle; a failed join was reported by the matchmaking service,
    // and the lobby stays open for the next one.
    if (joined)
        co_return;
    log::Warning("BattleLobbyScreen: the match was not joined: {}", joined.Message());
    _joining = false;
}

// The event may be repeated; the first one opens the battle and the flag turns the others away.
// OpenBattleAsync clears it when the screen fails to open, so the next event can try again.
void BattleLobbyScreen::HandleAfterJoinMatchEvent(const AfterJoinMatchEvent& e) {
    log::Info("BattleLobbyScreen: HandleAfterJoinMatchEvent");
    if (_openingBattle)
        return;
    _openingBattle = true;
    Spawn(OpenBattleAsync(e.IsReconnection));
}

// Several paths end here: navigation buttons, the close event, the battle and the monster picker.
// The first one wins, so the end of the screen is reported once and with its real reason, before
// the screen closes itself.
void BattleLobbyScreen::CloseAfter(ReasonsToEnded reason, const std::string& detail) {
    if (_closed)
        return;
    _closed = true;
    SendScreenEndedToAnalytics(reason, detail);
    CloseSelf();
}

void BattleLobbyScreen::HandleOnCloseSceneEvent(const CloseSceneEvent& e) {
    CloseAfter(e.ReasonsToEnded, e.ReasonDetail);
}

void BattleLobbyScreen::HandleShowLootPotPopUpEvent(const ShowLootPotPopUpEvent&) {
    CloseOptionPopups(OptionPopup::LootPot);
    if (_lootPotPopup)
        _lootPotPopup->ShowPopUp(true);
}

// Closes the open option popups except the one named, which its caller is about to show. Popups
// that are already closed are left alone; for the loot pot this also avoids a needless fetch.
void BattleLobbyScreen::CloseOptionPopups(OptionPopup keep) {
    if (keep != OptionPopup::Rounds && _battleRoundsPopUp &&
        _battleRoundsPopUp->gameObject()->activeSelf())
        _battleRoundsPopUp->ClosePopUp();
    if (keep != OptionPopup::LootPot && _lootPotPopup &&
        _lootPotPopup->gameObject()->activeSelf()) {
        _lootPotPopup->ShowPopUp(false);
        // The loot pot button, off since its click, comes back with the reserved pot's refresh.
        if (_userDatabaseService)
            _userDatabaseService->FetchUserReservedPot();
    }
    // The equip popup is asked through Shown() because the set-up leaves its object active, so
    // activeSelf would not tell whether it is open. It is closed with the slot it already had.
    if (keep != OptionPopup::Equip && _popupItem && _popupItem->Shown())
        _popupItem->SetPopupState(false, _popupItem->SlotIndex());
}

tasks::Task<void> BattleLobbyScreen::OpenBattleAsync(bool isReconnection) {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    const LoadingType type = isReconnection ? LoadingType::ReconnectMatch : LoadingType::Battle;
    tasks::Task<std::shared_ptr<IUIScreen>> opening =
        ui->OpenScreenAsync(ScreenSpec{_battleScreenData, true, false}, true, type, false);
    auto opened = co_await tasks::Try(opening);
    if (!opened) {
        log::Error("BattleLobbyScreen: the battle screen did not open: {}", opened.Message());
        _openingBattle = false;
        co_return;
    }
    // The lobby closes only once the battle screen is open; after a failed opening the player
    // still has the lobby.
    CloseAfter(ReasonsToEnded::click_button, "event:AfterJoinMatchEvent open:" + ToString(type));
}

void BattleLobbyScreen::OpenMyMonster(int index, std::shared_ptr<IMonsterCard> monsterCard) {
    // Checked before anything is started, since the lobby closes right after asking for the picker
    // without waiting for it to open.
    if (!ScreenAvailable(_myMonsterScreenData)) {
        // No monster picker in this build: the lobby stays and says so.
        const std::string name = _myMonsterScreenData && !_myMonsterScreenData->name().empty()
                                     ? text::SplitCamelCase(_myMonsterScreenData->name())
                                     : std::string("The monster picker");
        services::Raise(SimplePopoverEvent{json::Text(name + " is not available yet.")});
        return;
    }
    OpenMyMonsterAsync(index, monsterCard).Forget();
    // For the card at index 1 the detail reads "event:SelectMonsterEvent card_position:1".
    CloseAfter(ReasonsToEnded::click_button,
               text::Format("event:{0} card_position:{1}", "SelectMonsterEvent", index));
}

tasks::Task<void> BattleLobbyScreen::OpenMyMonsterAsync(int index,
                                                        std::shared_ptr<IMonsterCard> monsterCard) {
    auto ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    // Copied before the wait, because the lobby is closing while the picker opens.
    std::shared_ptr<ScreenData> back = _battleLobbyScreenData;
    tasks::Task<std::shared_ptr<IUIScreen>> opening = ui->OpenScreenAsync(
        ScreenSpec{_myMonsterScreenData, false, false}, true, LoadingType::Splash, false);
    co_await opening;
    // Both events wait for the opened screen, so that it is there to hear them: first where its
    // way back leads, then which card the pick is for. The second repeats the event that brought
    // the player here.
    services::Raise(ReceivePreviousScreenEvent(back));
    services::Raise(SelectMonsterEvent(index, std::move(monsterCard)));
}

tasks::Task<void> BattleLobbyScreen::GetUsersOnline() {
    std::shared_ptr<IAuthenticationService> auth = _authenticationService;
    co_await tasks::Delay(1000);
    if (!auth)
        co_return;
    tasks::Task<std::string> counting = auth->UsersOnlineStatusCountRpc();
    auto counted = co_await tasks::Try(counting);
    // Label text is changed on the main thread, so the coroutine returns there before it goes on
    // with the answer.
    co_await tasks::SwitchToMainThread();
    if (!counted)
        co_return;
    // The count arrives as text: "12" gives 12, while a reply that is not a number is logged and
    // leaves the label unchanged.
    const std::optional<int> count = text::TryParseInt(*counted);
    if (!count) {
        log::Warning("BattleLobbyScreen: the online count '{}' is not a number", *counted);
        co_return;
    }
    if (_playersOnlineText)
        _playersOnlineText->SetText(UsersOnlineText(*count));
}

tasks::Task<void> BattleLobbyScreen::CheckForOngoingMatch() {
    std::shared_ptr<IMatchmakingService> matchmaking = _matchmakingService;
    if (!matchmaking)
        co_return;
    std::weak_ptr<BattleLobbyScreen> weak =
        std::static_pointer_cast<BattleLobbyScreen>(shared_from_this());
    tasks::Task<std::string> checking = matchmaking->CheckForOngoingMatch();
    auto ongoing = co_await tasks::Try(checking);
    // An empty id means that no match is running. A failed check is treated the same way: no offer
    // is made and the lobby carries on.
    if (!ongoing || ongoing->empty())
        co_return;
    services::Raise(ConfirmationEvent(
        json::Text(std::string(ReconnectMessage)),
        [weak](bool confirmed) {
            // The answer can come long after the question, so the lobby is looked up again and the
            // rejoin is dropped if it has gone.
            if (auto lobby = weak.lock(); lobby && !lobby->IsDestroyed())
                lobby->Spawn(lobby->HandleReconnectConfirmButtonClick(confirmed));
        },
        ConfirmationPopover::CONFIRM));
}

tasks::Task<void> BattleLobbyScreen::HandleReconnectConfirmButtonClick(bool onConfirm) {
    if (!onConfirm)
        co_return;
    std::shared_ptr<IMatchmakingService> matchmaking = _matchmakingService;
    if (!matchmaking)
        co_return;
    // The offer can be answered while the set-up still reloads the roster, which clears the
    // spawned monsters: the rejoin waits for the set-up, so that the battle's monsters stay.
    while (_setupRunning)
        co_await tasks::NextFrame();
    // The match is asked for again, because it may have ended while the offer was open or the
    // set-up was finishing. The id from this second answer is the one that is joined.
    tasks::Task<std::string> checking = matchmaking->CheckForOngoingMatch();
    auto ongoing = co_await tasks::Try(checking);
    if (!ongoing || ongoing->empty())
        co_return;
    if (auto service = services::GetService<IMatchmakingService>())
        Spawn(JoinAsync(service, *ongoing, true));
}

void BattleLobbyScreen::HandleMatchWithNpcRpc() {
    auto matchmaking = services::GetService<IMatchmakingService>();
    if (!matchmaking)
        return;
    // Set before the request goes out, so that HandleMatchmakingMatchEvent accepts the match
    // however quickly it is announced.
    _searchStarted = true;
    matchmaking->CreateMatchWithNpcRpc(true).Forget();
}

void BattleLobbyScreen::HandleCloseButtonClick(const std::string& nameButton) {
    CloseAfter(ReasonsToEnded::click_button, nameButton);
}

void BattleLobbyScreen::HandleButtonClick(int slotId) {
    // The equip popup is the one kept, so a click on another slot while it is open switches it to
    // that slot instead of closing it first.
    CloseOptionPopups(OptionPopup::Equip);
    if (_popupItem)
        _popupItem->SetPopupState(true, static_cast<ItemSlotId>(slotId));
}

void BattleLobbyScreen::HandleOpenTutorialClick() {
    if (_tutorialScreen)
        _tutorialScreen->Open();
}

// Does its work once, however often it is called. The bus listeners go first, so an event raised
// while the managers are being disposed of no longer reaches the lobby.
void BattleLobbyScreen::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _eventHandles.RemoveAll();
    for (const auto& manager : _managers)
        if (manager)
            manager->Dispose();
    _streamPresenceListener.End();
}

}  // namespace gorvane
