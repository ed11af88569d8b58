/*
 * Lets a test open the home screen, press its buttons and read what happened from plain vectors.
 * The constructor of HomeTestOn fills the scene data, registers the scenes, creates a real
 * UISystem and then registers the doubles, putting WatchedUIService in the locator where the
 * manager would be. Opens requested through IUIService therefore pass the recorder, while OpenHome
 * calls the manager directly. The recorder, the analytics double and some of the fixture's
 * handlers append to one `events` vector, so tests can check the order between them. OpenHome has
 * to run before `home` is used, and it empties `calls` and `events` at its end.
 */
#pragma once
// The home screen in a world with the screen manager and stand-ins for the services it reads:
// every screen its buttons open is a recording test screen, the screen manager is watched by a
// recorder that passes each open on, and the player data, catalogue, roster, intro-dialogue and
// analytics services record what they are asked.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IAnalyticsService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/Core/UISystem.h"
#include "UI/Home/HomeScene.h"
#include "UI/Home/HomeScreen.h"
#include "UI/Loading/LoadingScene.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Tutorial/ScreenIntroTextSO.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Support/CountingIntros.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/IdleCatalogue.h"
#include "tests/Support/IdleMatchmakingService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Passes every open on to the screen manager and notes it in `events` before and after.
class WatchedUIService : public IUIService {
public:
    struct Call {
        ScreenSpec screenSpec;
        bool showLoadingScreen = false;
        LoadingType loadingType = LoadingType::Default;
        std::optional<bool> doubleScene;
    };
    std::shared_ptr<IUIService> inner;
    std::vector<Call> calls;
    std::vector<std::string>* events = nullptr;
    // Read after the inner open has finished, so a failing open throws although the manager has
    // done its part, and no "opened" line is logged.
    bool fail = false;

    ScreenChangedEvent& OnScreenChanged() override { return inner->OnScreenChanged(); }
    int HistorySize() const override { return inner->HistorySize(); }
    std::shared_ptr<IUIScreen> ActiveScreen() const override { return inner->ActiveScreen(); }
    const std::vector<ScreenActivation>& History() const override { return inner->History(); }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        ScreenSpec screenSpec, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        // Stored before the call is passed on, so a test can see the request while the open is
        // still pending, or after it has failed.
        calls.push_back({screenSpec, show, type, doubleScene});
        return Forward(screenSpec, show, type, doubleScene);
    }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        std::shared_ptr<ScreenData> data, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        return OpenScreenAsync(ScreenSpec{data, false, false}, show, type, doubleScene);
    }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAdditiveAsync(
        std::shared_ptr<ScreenData> data) override {
        // The second flag of the spec marks the open as additive. The recorded call has
        // doubleScene set to false, not left unset.
        return OpenScreenAsync(ScreenSpec{data, true, false}, false, LoadingType::Default, false);
    }
    void CloseActiveScreen() override { inner->CloseActiveScreen(); }
    void CloseAllScreens() override { inner->CloseAllScreens(); }

private:
    // A coroutine, so its parameters are taken by value: they live in its frame and stay valid
    // after the caller has returned.
    tasks::Task<std::shared_ptr<IUIScreen>> Forward(ScreenSpec screenSpec, bool show,
                                                    LoadingType type,
                                                    std::optional<bool> doubleScene) {
        // The local copy keeps the manager alive until the open is done, even if `inner` is
        // changed meanwhile.
        std::shared_ptr<IUIService> to = inner;
        tasks::Task<std::shared_ptr<IUIScreen>> opening =
            to->OpenScreenAsync(screenSpec, show, type, doubleScene);
        std::shared_ptr<IUIScreen> screen = co_await opening;
        if (fail)
            throw std::runtime_error("the scene failed to build");
        // Written once the screen is there, so this entry comes after whatever the opening itself
        // logged. Opening Chat gives "opened Chat".
        if (events)
            events->push_back("opened " + screenSpec.Data->SceneName());
        co_return screen;
    }
};

// Accepts the report of a button pressed on home and fails the test for another screen or reason.
// The expectations do not abort, so the detail is still recorded after a mismatch.
class RecordingAnalytics : public IAnalyticsService {
public:
    std::vector<std::string>* events = nullptr;
    std::vector<std::string> details;
    void RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason, float,
                           std::string detail) override {
        EXPECT_EQ(screen, ScreensRecorded::home);
        EXPECT_EQ(reason, ReasonsToEnded::click_button);
        details.push_back(detail);
        if (events)
            events->push_back("analytics " + detail);
    }
};

// Joins three user data fakes in one object and overrides the calls that tests steer: two reads
// complete at once and are counted, the change log and the rename wait for the test, and the item
// stacks succeed or fail by a flag.
class HomeUserDatabase : public testing::FakeAccount,
                         public testing::FakeInbox,
                         public testing::FakeInventory {
public:
    int matchHistoryReads = 0;
    int recordReads = 0;
    std::vector<std::string> changeLogReads;
    // One entry per FetchChangeLog call, at the same index as its version in changeLogReads. The
    // task stays pending until the test completes the source.
    std::vector<tasks::CompletionSource<std::shared_ptr<ChangeLogDbo>>> changeLogs;
    std::vector<std::string> renames;
    // Pairs with `renames` by index, so with two renames under way a test can answer
    // renameAnswers[1] before renameAnswers[0].
    std::vector<tasks::CompletionSource<UserResponse>> renameAnswers;
    std::shared_ptr<ItemStackMap> stacks = std::make_shared<ItemStackMap>();
    bool stacksFail = false;

    tasks::Task<void> FetchMatchHistory() override {
        ++matchHistoryReads;
        return tasks::CompletedTask();
    }
    tasks::Task<void> FetchUserRecords() override {
        ++recordReads;
        return tasks::CompletedTask();
    }
    tasks::Task<std::shared_ptr<ChangeLogDbo>> FetchChangeLog(std::string version) override {
        changeLogReads.push_back(version);
        changeLogs.emplace_back();
        return changeLogs.back().GetTask();
    }
    tasks::Task<UserResponse> ChangeUserDisplayName(std::string displayName) override {
        renames.push_back(displayName);
        renameAnswers.emplace_back();
        return renameAnswers.back().GetTask();
    }
    tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>> FetchItemStacks() override {
        // The error travels inside the returned task and is not thrown out of this call, so the
        // caller meets it where it awaits the result.
        if (stacksFail)
            return tasks::Task<ReadOnlyMap<std::string, ItemStackDbo>>::FromException(
                std::make_exception_ptr(std::runtime_error("offline")));
        return tasks::FromResult(ReadOnlyMap<std::string, ItemStackDbo>(stacks));
    }
};

class HomeCatalogue : public IdleCatalogue {
public:
    std::optional<std::vector<std::string>> serverVersion;
    std::optional<std::vector<std::string>> FetchServerVersion() override { return serverVersion; }
};

class HomeRoster : public IdleMonsterPersistence {
public:
    std::vector<MonsterDbo> monsters;
    int defaultIndex = 0;
    std::vector<std::vector<std::string>> spawned;  // the NFT ids of each layout
    std::vector<std::shared_ptr<SpawnPoints>> nearPoints;
    bool spawnFails = false;

    std::vector<MonsterDbo> MonsterDboList() const override { return monsters; }
    int DefaultMonsterIndex() const override { return defaultIndex; }
    tasks::Task<MonsterList> SpawnTheMonsters(
        std::vector<MonsterDbo>& records, std::vector<std::shared_ptr<MonsterSpawnSystemSettings>>,
        std::vector<std::shared_ptr<SpawnPoints>> nearSpawnPoints,
        std::vector<std::shared_ptr<SpawnPoints>>) override {
        // Checked first, so a failed spawn leaves `spawned` and `nearPoints` as they were.
        if (spawnFails)
            return tasks::Task<MonsterList>::FromException(
                std::make_exception_ptr(std::runtime_error("no monster template")));
        // Builds one monster per record in the same order, so index i of the list belongs to
        // records[i]. No records give an empty list and still add an empty entry to `spawned`.
        std::vector<std::string> ids;
        MonsterList list;
        for (const auto& record : records) {
            ids.push_back(record.NftId.Str());
            list.push_back(std::make_shared<RecordMonster>(record.NftId.Str()));
        }
        spawned.push_back(ids);
        nearPoints = nearSpawnPoints;
        return tasks::FromResult(list);
    }
};

// The screens the home buttons open, each a test screen in a scene of its name.
inline const std::vector<std::string>& HomeTargetScenes() {
    // Each name has to match the one given to MakeScreenData in the HomeTestOn constructor, since
    // the two are tied together by name. A new target screen needs an entry in both places.
    static const std::vector<std::string> names{
        "EditDna",    "BattleLobby",   "MyTeams",  "Marketplace", "MyInventory",
        "MyMonsters", "Leaderboard",   "Chat",     "Roulette",    "MonsterGenerator",
        "Missions",   "Notifications", "Settings", "Profile",     "ChangeDisplayName"};
    return names;
}

// The home fixture on a world test `Base` (the plain world, or one with a game server).
template <class Base>
class HomeTestOn : public Base {
protected:
    using Base::Await;
    using Base::bus;
    using Base::engine;
    using Base::locator;
    using Base::Step;

    HomeTestOn() {
        data.editDna = MakeScreenData("EditDna");
        data.battleLobby = MakeScreenData("BattleLobby");
        data.myTeams = MakeScreenData("MyTeams");
        data.marketplace = MakeScreenData("Marketplace");
        data.inventory = MakeScreenData("MyInventory");
        data.myMonsters = MakeScreenData("MyMonsters");
        data.leaderboard = MakeScreenData("Leaderboard");
        data.chat = MakeScreenData("Chat");
        data.casino = MakeScreenData("Roulette");
        data.monsterGenerator = MakeScreenData("MonsterGenerator");
        data.missions = MakeScreenData("Missions");
        data.notifications = MakeScreenData("Notifications");
        data.settings = MakeScreenData("Settings");
        data.profile = MakeScreenData("Profile");
        data.changeDisplayName = MakeScreenData("ChangeDisplayName");
        data.home = MakeScreenData(HomeScenes::Home);
        data.introDialogue = std::make_shared<ScreenIntroTextSO>();
        data.introDialogueScreen = MakeScreenData("IntroDialogue");
        // The builder captures the fixture and reads `data` when the scene is built, so a test can
        // still change `data` before it calls OpenHome.
        engine().scenes().Register(HomeScenes::Home,
                                   [this](engine::Scene& scene) { BuildHomeScene(scene, data); });
        for (const auto& name : HomeTargetScenes())
            RegisterScreenScene(name);
        engine().scenes().Register("Loading", BuildLoadingScene);

        auto systems = engine::GameObject::Create("Systems");
        engine().BeginBuild(engine().scenes().activeScene());
        manager = systems->AddComponent<UISystem>();
        manager->_loadingScreenData = MakeScreenData("Loading");
        engine().EndBuild();
        // Joined up before the recorder is registered, because a call reaching it without `inner`
        // would dereference null.
        ui->inner = manager;
        ui->events = &events;
        analytics->events = &events;
        services::ServiceLocator& services = locator();
        services.Register<IUIService>(ui);
        services.Register<IAuthenticationService>(auth);
        services.Register<IMonsterPersistence>(roster);
        services.Register<IMatchmakingService>(std::make_shared<IdleMatchmakingService>());
        RegisterUserData(services, userDatabase);
        services.Register<IIntroDialogueProgressService>(intros);
        services.Register<IGlobalDatabaseService>(catalogue);
        services.Register<IAnalyticsService>(analytics);
        listeners.Add<ReceivePreviousScreenEvent>([this](const ReceivePreviousScreenEvent& e) {
            events.push_back("previous " + (e.LastScreen ? e.LastScreen->SceneName() : ""));
        });
        listeners.Add<SimplePopoverEvent>(
            [this](const SimplePopoverEvent& e) { popovers.push_back(e.Message.Str()); });
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e.ErrorMessage.Str()); });
        listeners.Add<FinishedLoadingEvent>(
            [this](const FinishedLoadingEvent& e) { finished.push_back(e.Screen()); });
    }
    // The handlers capture `this` and write into member vectors, so they are removed while those
    // members still exist.
    ~HomeTestOn() override { listeners.RemoveAll(); }

    // Opens home as the pregame screen does (not additive, behind the Splash overlay).
    std::shared_ptr<HomeScreen> OpenHome() {
        const ScreenSpec screenSpec{data.home, false, false};
        // Asks the manager and not `ui`, so the opening of home is not among the recorded calls.
        auto opening = manager->OpenScreenAsync(screenSpec, true, LoadingType::Splash, false);
        home = std::dynamic_pointer_cast<HomeScreen>(Await(opening));
        if (home)
            gorvane::testing::KeepForTest(
                home->OnCloseSelf().Add([this](const auto&) { events.push_back("close"); }));
        Step(2);
        // Comes after the steps, so whatever the opening and those steps logged is dropped too.
        // `popovers`, `errors` and `finished` are kept.
        ui->calls.clear();
        events.clear();
        return home;
    }
    bool HomeIsOpen() const {
        // Searches the whole history, so home still counts as open while another screen lies over
        // it.
        for (const auto& entry : manager->History())
            if (entry.Screen == home)
                return true;
        return false;
    }

    HomeSceneData data;
    std::shared_ptr<UISystem> manager;
    std::shared_ptr<WatchedUIService> ui = std::make_shared<WatchedUIService>();
    std::shared_ptr<IdleAuthenticationService> auth = std::make_shared<IdleAuthenticationService>();
    std::shared_ptr<HomeRoster> roster = std::make_shared<HomeRoster>();
    std::shared_ptr<HomeUserDatabase> userDatabase = std::make_shared<HomeUserDatabase>();
    std::shared_ptr<CountingIntros> intros = [] {
        auto intros = std::make_shared<CountingIntros>();
        intros->pending = true;
        return intros;
    }();
    std::shared_ptr<HomeCatalogue> catalogue = std::make_shared<HomeCatalogue>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    // Null until OpenHome. Shared ownership keeps the screen object alive after it closes, so
    // HomeIsOpen still compares against a valid pointer.
    std::shared_ptr<HomeScreen> home;
    // One log for finished opens, analytics, previous-screen events and the closing of home, in
    // the order they happen. `ui` and `analytics` hold its address.
    std::vector<std::string> events;
    std::vector<std::string> popovers;
    std::vector<std::string> errors;
    std::vector<ScreensRecorded> finished;
    services::ListenerSet listeners;
};

using HomeTest = HomeTestOn<WorldTest>;

}  // namespace gorvane::testing
