/*
 * Runs the home screen: it gathers its services, fills in the player's data, places the default
 * monster, and opens other screens through one shared table. Setup starts a coroutine that checks
 * the required services, launches the independent reads, subscribes and wires the buttons, waits
 * for the monster and then announces that loading has finished. That announcement comes back
 * through home's own listener and triggers the intro dialogue, so the listeners must exist before
 * it is raised. Each button and each named open operation ends in OpenTargetAsync, which takes its
 * behaviour from a table row. Dispose cancels the animation loop and ends the subscriptions.
 */
#include "UI/Home/HomeScreen.h"

#include <exception>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IInboxData.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Services/IProgressData.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"
#include "Gameplay/Monsters/MonsterComponents.h"
#include "Platform/Device/Device.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Strings.h"
#include "Rendering/MainCamera.h"
#include "UI/Home/AvatarLoader.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Tutorial/IIntroDialogueProgressService.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// Puts the separator between parts only: {"1", "4", "2"} with "." gives "1.4.2", a single part
// comes back unchanged, and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            joined += separator;
        joined += parts[i];
    }
    return joined;
}

// Logs the number of joins and leaves, not who they were.
std::string DescribePresence(const gameserver::StreamPresenceEvent& e) {
    return fmt::format("stream {}:{}:{}:{} joins={} leaves={}", e.Stream.Mode, e.Stream.Subject,
                       e.Stream.Subcontext, e.Stream.Label, e.Joins.size(), e.Leaves.size());
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers to its rows stay valid across suspended coroutines and inside button handlers. The rows
// are filled by position and several neighbouring fields are bools, so two swapped values would
// still compile. Only the monster generator opens non-additively. The missions row shows the
// loading overlay yet has no analytics detail, so home stays open behind it.
const std::vector<HomeButtonTarget>& HomeScreen::ButtonTable() {
    using H = HomeScreen;
    constexpr auto Splash = LoadingType::Splash;
    constexpr auto Default = LoadingType::Default;
    // button, target, additive, overlay, overlay type, doubleScene, previous-screen event,
    // analytics detail (home closes after these).
    static const std::vector<HomeButtonTarget> table{
        {"_monstersButton", &H::_monstersButton, &H::_editDnaScreenData, true, true, Splash, false,
         false, "MonsterOverviewButton"},
        {"_settingsButton", &H::_settingsButton, &H::_settingsScreenData, true, false, Default,
         true, false, nullptr},
        {"_battleArenaButton", &H::_battleArenaButton, &H::_battleLobbyScreenData, true, true,
         Splash, false, false, "BattleLobbyButton"},
        {"_myTeamsButton", &H::_myTeamsButton, &H::_myTeamsScreenData, true, true, Splash, false,
         false, "MyTeamsButton"},
        {"_marketplaceButton", &H::_marketplaceButton, &H::_marketplaceScreenData, true, true,
         Splash, false, false, "StoreButton"},
        {"_inventoryButton", &H::_inventoryButton, &H::_inventoryScreenData, true, true, Splash,
         false, false, "InventoryButton"},
        {"_myMonsterButton", &H::_myMonsterButton, &H::_myMonsterScreenData, true, true, Splash,
         false, true, "MyMonstersButton"},
        {"_leaderboardButton", &H::_leaderboardButton, &H::_leaderboardScreenData, true, true,
         Splash, false, true, "LeaderboardButton"},
        {"_openNotificationButton", &H::_openNotificationButton, &H::_notificationScreenData, true,
         false, Default, true, false, nullptr},
        {"_generateMonsterButton", &H::_generateMonsterButton, &H::_monsterGeneratorData, false,
         true, Splash, false, false, "MonsterGeneratorButton"},
        {"_openChatButton", &H::_openChatButton, &H::_chatScreenData, true, true, Splash, false,
         true, "ChatButton"},
        {"_casinoButton", &H::_casinoButton, &H::_casinoScreenData, true, true, Splash, false, true,
         "CasinoButton"},
        {"_userContainer", &H::_userContainer, &H::_profileScreenData, true, false, Default, true,
         false, nullptr},
        {"_openMissionsButton", &H::_openMissionsButton, &H::_missionSceneScreenData, true, true,
         Default, false, false, nullptr},
        {"OpenChangeDisplayNameScreen", nullptr, &H::_changeDisplayNameScreenData, true, false,
         Default, true, false, nullptr},
    };
    return table;
}

namespace {

// Finds a row by its descriptor field, not by its button, because the name popup has no button.
// The first match wins, so a descriptor field must appear in one row only. The throw can be
// reached only by a named operation whose row was removed from the table.
const HomeButtonTarget& Target(std::shared_ptr<ScreenData> HomeScreen::*screenData) {
    for (const auto& target : HomeScreen::ButtonTable())
        if (target.screenData == screenData)
            return target;
    throw std::logic_error("no home button opens this screen");
}

}  // namespace

// This and the following open operations are plain functions that return the task of
// OpenTargetAsync. They look up the same row the button uses, so opening from code and opening by
// click behave alike, including the analytics and the closing of home.
tasks::Task<void> HomeScreen::OpenMonsterOverviewAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_editDnaScreenData));
}
tasks::Task<void> HomeScreen::OpenBattleLobbyAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_battleLobbyScreenData));
}
tasks::Task<void> HomeScreen::OpenMyTeamsAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_myTeamsScreenData));
}
tasks::Task<void> HomeScreen::OpenMarketplaceAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_marketplaceScreenData));
}
tasks::Task<void> HomeScreen::OpenInventoryAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_inventoryScreenData));
}
tasks::Task<void> HomeScreen::OpenMyMonsterAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_myMonsterScreenData));
}
tasks::Task<void> HomeScreen::OpenLeaderboardAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_leaderboardScreenData));
}
tasks::Task<void> HomeScreen::OpenCasinoAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_casinoScreenData));
}
tasks::Task<void> HomeScreen::OpenChatAsync() {
    return OpenTargetAsync(Target(&HomeScreen::_chatScreenData));
}
tasks::Task<void> HomeScreen::OpenMonsterGenerator() {
    return OpenTargetAsync(Target(&HomeScreen::_monsterGeneratorData));
}
tasks::Task<void> HomeScreen::OpenMissionScreen() {
    return OpenTargetAsync(Target(&HomeScreen::_missionSceneScreenData));
}
tasks::Task<void> HomeScreen::OpenNotificationScreen() {
    return OpenTargetAsync(Target(&HomeScreen::_notificationScreenData));
}
tasks::Task<void> HomeScreen::OpenSettingsScreen() {
    return OpenTargetAsync(Target(&HomeScreen::_settingsScreenData));
}
// Reached from the user container's row and also from the OpenProfileEvent listener.
tasks::Task<void> HomeScreen::OpenProfileScreen() {
    return OpenTargetAsync(Target(&HomeScreen::_profileScreenData));
}
// FetchAccountDisplayName calls this when the account has no display name.
tasks::Task<void> HomeScreen::OpenChangeDisplayNameScreen() {
    return OpenTargetAsync(Target(&HomeScreen::_changeDisplayNameScreenData));
}

bool HomeScreen::IsScreenAvailable(const std::shared_ptr<ScreenData>& data) {
    // A null descriptor, an empty scene name and a missing engine all count as unavailable, so
    // callers may pass an unset field.
    if (!data || data->SceneName().empty())
        return false;
    engine::Engine* engine = engine::Engine::Current();
    return engine && engine->scenes().IsRegistered(data->SceneName());
}

// The parameter is a reference that is read again after the co_await, so it must outlive the whole
// open. Rows of ButtonTable do; a temporary row would not.
tasks::Task<void> HomeScreen::OpenTargetAsync(const HomeButtonTarget& target) {
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    // A copy of the pointer keeps the descriptor alive while the open is pending, even if the
    // field changes meanwhile.
    std::shared_ptr<ScreenData> data = this->*target.screenData;
    if (!IsScreenAvailable(data)) {
        // A missing or unnamed descriptor still gives a readable message: "This screen is not
        // available yet."
        const std::string name = data && !data->name().empty() ? text::SplitCamelCase(data->name())
                                                               : std::string("This screen");
        log::Warning("HomeScreen: {} opens '{}', which is not part of this build",
                     target.buttonName, name);
        SimplePopoverEvent popover;
        popover.Message = text::Format(NotAvailableFormat, name);
        services::Raise(popover);
        co_return;
    }

    const ScreenSpec screenSpec{data, target.isAdditive, false};
    // Try turns an exception from the open into a failed outcome, so the clean-up below can run.
    // The lambda may capture by reference because the locals live in this coroutine's frame until
    // the await is over.
    const tasks::Outcome<std::shared_ptr<IUIScreen>> opened = co_await tasks::Try([&] {
        return ui->OpenScreenAsync(screenSpec, target.showLoadingScreen, target.loadingType,
                                   target.doubleScene);
    });
    // Home can be destroyed while the other screen loads, for example by a logout. Nothing below
    // may touch it then.
    if (IsDestroyed())
        co_return;
    if (!opened) {
        // Home stays open and takes input again; an overlay the open put up leaves.
        log::Error("HomeScreen: opening '{}' failed: {}", data->name(), opened.Message());
        // Input is given back only for opens without doubleScene, and the overlay is dismissed
        // only if this row asked for one.
        if (!target.doubleScene)
            SetVisibility(VisibilityState::Interactable);
        if (target.showLoadingScreen)
            services::Raise(FinishedLoadingEvent(false));
        co_return;
    }
    // Raised after the open has returned, when the new screen can already be listening, and before
    // home closes. The event carries home's own descriptor as the screen to return to.
    if (target.raisesPreviousScreen)
        services::Raise(ReceivePreviousScreenEvent(_homeScreenData));
    if (target.analyticsDetail) {
        // The analytics call comes before CloseSelf, while the screen is still open. Rows without
        // a detail skip both, which is how the popups leave home in place.
        SendScreenEndedToAnalytics(ReasonsToEnded::click_button, target.analyticsDetail);
        CloseSelf();
    }
}

void HomeScreen::HandleOpenSurveyClick() {
    // With no configured address, or without a running engine, the click does nothing.
    if (_feedbackFormUrl.empty())
        return;
    if (engine::Engine* engine = engine::Engine::Current())
        engine->application().OpenURL(_feedbackFormUrl);
}

void HomeScreen::Setup() {
    UIScreen::Setup();
    // The camera and the canvas are both optional here; without either one the set-up still goes
    // on.
    if (auto camera = MainCamera::Instance(); camera && _rootCanvas)
        camera->SetupCanvas(_rootCanvas);
    // Setup returns without waiting for the services and the server. Readiness is announced later
    // by FinishLoadingEvent.
    Spawn(SetupAsync());
}

// Separates three endings: an exception is reported with its message, a false result means a
// required service was missing, and true needs no action. The value is read only after the outcome
// is known to be a success.
tasks::Task<void> HomeScreen::SetupAsync() {
    const tasks::Outcome<bool> finished = co_await tasks::Try(RunSetupAsync());
    if (!finished)
        ReportSetupFailure(finished.Message());
    else if (!*finished)
        ReportSetupFailure("a service it needs is not running");
}

void HomeScreen::ReportSetupFailure(const std::string& what) {
    // The overlay is dismissed before the error is raised, so the message does not appear behind
    // it. The flag is up only while the event is being raised, which keeps
    // HandleSceneFinishedLoadingEvent from starting the intro dialogue on a failed home.
    log::Error("HomeScreen: the set-up failed: {}", what);
    // The overlay leaves on a screen's finished-loading event; this one records no screen start.
    _closingAfterFailure = true;
    services::Raise(FinishedLoadingEvent(false));
    _closingAfterFailure = false;
    ResponseErrorEvent report;
    report.ErrorMessage = SetupFailedMessage;
    report.IsConnectedToInternet = device::IsInternetReachable();
    services::Raise(report);
}

// Each required service ends the set-up with false when it is absent, before any listener, button
// or request exists, so an early exit leaves nothing half wired. An exception from a later step
// travels up to SetupAsync instead.
tasks::Task<bool> HomeScreen::RunSetupAsync() {
    _eventService = services::EventBus::Current();
    if (!_eventService)
        co_return false;
    _authenticationService = services::GetService<IAuthenticationService>();
    if (!_authenticationService)
        co_return false;
    _monsterPersistence = services::GetService<IMonsterPersistence>();
    if (!_monsterPersistence)
        co_return false;
    _matchmakingService = services::GetService<IMatchmakingService>();
    if (!_matchmakingService)
        co_return false;
    _userdatabaseService = services::GetService<IAccountData>();
    // The inbox and progress services are not required. The version check stops by itself without
    // the inbox, and the progress service is handed on to the intro dialogue as it is.
    _inboxData = services::GetService<IInboxData>();
    _progressData = services::GetService<IProgressData>();
    if (!_userdatabaseService)
        co_return false;
    _introDialogueProgressService = services::GetService<IIntroDialogueProgressService>();
    if (!_introDialogueProgressService)
        co_return false;
    _globalDatabaseService = services::GetService<IGlobalDatabaseService>();
    if (!_globalDatabaseService)
        co_return false;

    InitializeAnalyticsOnScreen(ScreensRecorded::home);
    // Must exist before the monster is spawned, because the animation loop ends at once when it
    // finds no source.
    _cancellationTokenSource = std::make_shared<tasks::CancellationTokenSource>();

    std::shared_ptr<gameserver::ISession> session = _authenticationService->FetchUserSession();
    std::shared_ptr<gameserver::ISocket> socket = _authenticationService->FetchUserSocket();
    std::shared_ptr<gameserver::IClient> client = _authenticationService->FetchUserClient();
    if (socket) {
        // The handler captures nothing of the screen, so it does not depend on home's lifetime.
        // The subscription is kept so that Dispose can end it.
        _streamPresenceListener =
            socket->ReceivedStreamPresence().Add([](const gameserver::StreamPresenceEvent& e) {
                // On the socket's receive thread: the log is all this touches.
                log::Info("HomeScreen Stream Presence: " + DescribePresence(e));
            });
    }

    // Home neither waits for these two requests nor uses their results here.
    _userdatabaseService->FetchMatchHistory().Forget();
    _userdatabaseService->FetchUserRecords().Forget();
    // The rank, the avatar and the display name load side by side. Each one handles its own
    // failures, so a failed read does not fail the set-up.
    Spawn(SetUserRank(client, session));
    // Has to come before FinishLoadingEvent below, since home learns of its own finished loading
    // through this listener.
    AddListeners();
    WireButtons();
    Spawn(GetUserCurrentAvatar(client, session));
    if (std::shared_ptr<gameserver::Match> match = _matchmakingService->FetchMatch())
        log::Info("HomeScreen: the player is in match " + match->MatchId);
    Spawn(FetchAccountDisplayName());

    // The spawn reads one record from the roster, so an empty list must be skipped. Otherwise it
    // is awaited, which keeps the loading overlay up until the monster stands in the scene.
    if (!_monsterPersistence->MonsterDboList().empty()) {
        tasks::Task<void> spawning = SpawnDefaultMonsterAsync();
        co_await spawning;
    }

    FinishLoadingEvent();
    // Started after loading has been announced and not awaited, so a slow change-log request does
    // not hold the player back.
    CheckVersionChangeAndShowPopup().Forget();
    co_return true;
}

void HomeScreen::AddListeners() {
    // The listeners hold a weak pointer so that a subscription does not keep the screen alive.
    // Locking alone is not enough: other owners may still hold a screen that is already destroyed,
    // hence the extra IsDestroyed test.
    std::weak_ptr<HomeScreen> weak = std::static_pointer_cast<HomeScreen>(shared_from_this());
    auto live = [weak]() -> std::shared_ptr<HomeScreen> {
        auto self = weak.lock();
        return self && !self->IsDestroyed() ? self : nullptr;
    };
    _eventHandles.Add<AvatarSwitchEvent>([live](const AvatarSwitchEvent& e) {
        auto self = live();
        if (!self)
            return;
        // Switches the placeholder off as well, since the account may have had no avatar until
        // now.
        if (self->_placeholderImage)
            self->_placeholderImage->gameObject()->SetActive(false);
        if (self->_userImage) {
            self->_userImage->gameObject()->SetActive(true);
            self->_userImage->SetSprite(e.Avatar);
        }
    });
    _eventHandles.Add<OpenProfileEvent>([live](const auto&) {
        if (auto self = live())
            self->OpenProfileScreen().Forget();
    });
    // Reads the name again after an account change. If it is still empty, the name popup opens
    // again.
    _eventHandles.Add<RefreshUserAccount>([live](const auto&) {
        if (auto self = live())
            self->Spawn(self->FetchAccountDisplayName());
    });
    _eventHandles.Add<LogoutEvent>([live](const auto&) {
        if (auto self = live())
            self->CloseSelf();
    });
    // Fires for the finished-loading event of other screens too, not just home's own.
    _eventHandles.Add<FinishedLoadingEvent>([live](const auto&) {
        if (auto self = live())
            self->HandleSceneFinishedLoadingEvent();
    });
}

void HomeScreen::WireButtons() {
    std::weak_ptr<HomeScreen> weak = std::static_pointer_cast<HomeScreen>(shared_from_this());
    for (const auto& target : ButtonTable()) {
        // The row of the forced name popup has no button, and a button left unset in the scene is
        // skipped as well.
        if (!target.button)
            continue;
        const std::shared_ptr<ui::Button>& button = this->*target.button;
        if (!button)
            continue;
        // The handler keeps a pointer to the row, which stays valid because the table is static.
        const HomeButtonTarget* row = &target;
        AddButtonSounds::SetupButtonAudio(
            button, UIAudioNames::CommonButtonClick,
            ui::OneActionAtATime(button, [weak, row]() -> tasks::Task<void> {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    return self->OpenTargetAsync(*row);
                return tasks::CompletedTask();
            }));
    }
}

void HomeScreen::FinishLoadingEvent() {
    services::Raise(FinishedLoadingEvent(true, ScreensRecorded::home, GetTimeSpent()));
}

void HomeScreen::HandleSceneFinishedLoadingEvent() {
    // Does nothing during a failed set-up, without dialogue data or before the progress service is
    // known. Since it can run more than once in home's lifetime, the decision whether the dialogue
    // still has to play is left to the service.
    if (_closingAfterFailure || !_introDialogueData || !_introDialogueProgressService)
        return;
    _introDialogueProgressService
        ->PlayIntroDialogue(_introDialogueData, _progressData, _eventService,
                            _introDialogueScreenData)
        .Forget();
}

tasks::Task<void> HomeScreen::SetUserRank(std::shared_ptr<gameserver::IClient> client,
                                          std::shared_ptr<gameserver::ISession> session) {
    try {
        // Thrown inside the try, so a missing sign-in ends up in the log like any failed request.
        if (!client || !session)
            throw std::runtime_error("not signed in");
        // Asks for a window of one record around the player's own id, so the first record returned
        // is the one to show.
        tasks::Task<gameserver::LeaderboardRecordList> reading =
            client->ListLeaderboardRecordsAroundOwnerAsync(session, OverallLeaderboard,
                                                           session->UserId(), std::nullopt, 1);
        const gameserver::LeaderboardRecordList records = co_await reading;
        if (records.Records.empty() || !_userRank)
            co_return;
        // Ranks count from 1, so a rank of 42 is shown as "#42", while zero or less takes the
        // Unranked text.
        const std::int64_t rank = records.Records.front().Rank;
        _userRank->SetText(
            text::Format(RankFormat, rank > 0 ? std::to_string(rank) : std::string(Unranked)));
    } catch (const std::exception& e) {
        log::Error("HomeScreen: the rank could not be read: {}", e.what());
    }
}

tasks::Task<void> HomeScreen::FetchAccountDisplayName() {
    try {
        std::shared_ptr<IAuthenticationService> auth = _authenticationService;
        std::shared_ptr<gameserver::IClient> client = auth ? auth->FetchUserClient() : nullptr;
        std::shared_ptr<gameserver::ISession> session = auth ? auth->FetchUserSession() : nullptr;
        if (!client)
            throw std::runtime_error("not signed in");
        tasks::Task<gameserver::Account> reading = client->GetAccountAsync(session);
        const gameserver::Account account = co_await reading;
        const std::string& displayName = account.User.DisplayName;
        if (session && _usernameText) {
            // An account without a display name is shown under its session user name until one is
            // chosen.
            const std::string name = displayName.empty() ? session->Username() : displayName;
            // The label understands rich-text tags, so the name is escaped: a player called
            // "<b>Max" sees those characters instead of bold text. Only the name is escaped, not
            // the leading space.
            _usernameText->SetText(" " + ui::rich_text::Escape(name));
        }
        if (displayName.empty())
            OpenChangeDisplayNameScreen().Forget();
    } catch (const std::exception& e) {
        log::Error("HomeScreen: the display name could not be read: {}", e.what());
    }
}

tasks::Task<void> HomeScreen::GetUserCurrentAvatar(std::shared_ptr<gameserver::IClient> client,
                                                   std::shared_ptr<gameserver::ISession> session) {
    try {
        if (!client)
            co_return;
        tasks::Task<gameserver::Account> reading = client->GetAccountAsync(session);
        const gameserver::Account account = co_await reading;
        const std::string avatarId = account.User.AvatarUrl;
        // The placeholder gives way as soon as an id is known, before the picture has loaded. With
        // an empty id it stays visible, though the loader is still called with that id.
        if (!avatarId.empty()) {
            if (_placeholderImage)
                _placeholderImage->gameObject()->SetActive(false);
            if (_userImage)
                _userImage->gameObject()->SetActive(true);
        }
        tasks::Task<void> loading = AvatarLoader::SetAvatarDataAsync(_userImage, avatarId);
        co_await loading;
    } catch (...) {
        // The images stay as they are.
    }
}

tasks::Task<void> HomeScreen::CheckVersionChangeAndShowPopup() {
    std::shared_ptr<prefs::Preferences> store = prefs::Preferences::Instance();
    std::string stored = store->GetString(CurrentGameVersionKey);
    // On a device with no stored version, the application's own version becomes the starting
    // point, so a first launch on a matching server counts as no change.
    if (stored.empty()) {
        stored = engine::CurrentEngine().application().version;
        store->SetString(CurrentGameVersionKey, stored);
    }
    std::shared_ptr<IGlobalDatabaseService> catalogue = _globalDatabaseService;
    std::shared_ptr<IInboxData> userDatabase = _inboxData;
    if (!catalogue || !userDatabase)
        co_return;
    const auto parts = catalogue->FetchServerVersion();
    // The version parts come from the server and may not be there yet. Stopping here leaves the
    // stored value alone, so the next set-up compares again.
    if (!parts) {
        log::Error("HomeScreen: the server version has not arrived yet");
        co_return;
    }
    const std::string joined = Join(*parts, ".");
    log::Info("Application Version: " + stored);
    log::Info("Server Version: " + joined);
    // The comparison is plain text equality: stored "1.4.2" against server parts 1, 4, 3 joined to
    // "1.4.3" is a change, and so would be a step back to an older version.
    if (stored == joined)
        co_return;
    try {
        tasks::Task<std::shared_ptr<ChangeLogDbo>> fetching = userDatabase->FetchChangeLog(joined);
        co_await fetching;
    } catch (const std::exception& e) {
        log::Error("HomeScreen: the change log of {} could not be read: {}", joined, e.what());
        co_return;
    }
    // Written only after the change log has been fetched. A failed fetch keeps the old value, so
    // the change is noticed again the next time home is set up.
    store->SetString(CurrentGameVersionKey, joined);
}

tasks::Task<void> HomeScreen::SpawnDefaultMonsterAsync() {
    std::shared_ptr<IMonsterPersistence> roster = _monsterPersistence;
    const std::vector<MonsterDbo> records = roster->MonsterDboList();
    int index = roster->DefaultMonsterIndex();
    // An index outside the roster falls back to the first monster: with three records, both -1 and
    // 3 become 0. The caller has already ruled out an empty roster, for which even 0 would be out
    // of range.
    if (index < 0 || index >= static_cast<int>(records.size()))
        index = 0;
    // Kept in a member, not a local, so the list outlives the spawn call.
    _shownMonsters.assign(MonsterCount, records[static_cast<std::size_t>(index)]);
    tasks::Task<IMonsterPersistence::MonsterList> spawning = roster->SpawnTheMonsters(
        _shownMonsters, _spawnSystemSettings, _nearSpawnPoints, _farSpawnPoints);
    const IMonsterPersistence::MonsterList spawned = co_await spawning;
    // A spawn that yields nothing leaves home without a monster and starts no animation loop.
    _monster = spawned.empty() ? nullptr : spawned.front();
    if (_monster)
        Spawn(RandomizeMonsterAnimation());
}

tasks::Task<void> HomeScreen::RandomizeMonsterAnimation() {
    // A local reference keeps the source alive for the loop even if the member goes away while the
    // delay is pending.
    std::shared_ptr<tasks::CancellationTokenSource> source = _cancellationTokenSource;
    if (!source)
        co_return;
    const tasks::CancellationToken token = source->Token();
    std::mt19937 random(std::random_device{}());
    // Both bounds are included, and a new delay is drawn for each round.
    std::uniform_int_distribution<int> seconds(5, 24);
    while (!source->IsCancellationRequested()) {
        try {
            auto waiting = tasks::DelaySeconds(seconds(random), token);
            co_await waiting;
        } catch (const std::exception&) {
            co_return;  // canceled at dispose
        }
        // Catches a cancellation that came after the delay had already run out, before the monster
        // is touched.
        if (source->IsCancellationRequested())
            co_return;
        try {
            // Read again in each round, with null checks at every step, so a round without a
            // usable monster just passes and the loop goes on.
            std::shared_ptr<IMonster> monster = _monster;
            std::shared_ptr<MonsterComponents> components =
                monster ? monster->MonsterComponents() : nullptr;
            if (components && components->AnimationStateMachine())
                components->AnimationStateMachine()->RequestChangeAnimation(
                    AnimActionType::MatchWin, false);
        } catch (const std::exception&) {
            // A monster that cannot play it now stays as it is.
        }
    }
}

void HomeScreen::Dispose() {
    // The source is missing when the set-up stopped at an absent service. Cancelling wakes the
    // animation loop out of its delay, so it ends now and not up to 24 seconds later.
    if (_cancellationTokenSource)
        _cancellationTokenSource->Cancel();
    _eventHandles.RemoveAll();
    // On the socket subscribed to, even when a later login has replaced it.
    _streamPresenceListener.End();
}

}  // namespace gorvane
