// The home screen's buttons, set-up and version check against recording services.
#include <gtest/gtest.h>

#include "Backend/Events/SessionEvents.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Prefs/Preferences.h"
#include "tests/UI/Home/HomeTestSupport.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;
using testing::ShownVisibility;

// Adds nothing to the shared home fixture and only gives these tests their own suite name. They
// open home, press its buttons or raise events, and then read what the recording services noted:
// screen calls, the ordered event list, finished-loading reports, intro plays and errors.
class HomeScreenTest : public testing::HomeTest {};

TEST_F(HomeScreenTest, EveryButtonOpensItsScreenWithItsOptionsAndThenActsInOrder) {
    struct Row {
        const char* name;
        // A pointer to member, so one loop can press a different button of the current home screen
        // for each row.
        std::shared_ptr<ui::Button> HomeScreen::*button;  // none: the forced name popup
        const char* scene;
        bool additive;
        bool overlay;
        LoadingType type;
        bool doubleScene;
        bool previousScreen;
        // Also decides whether home is expected to close: the rows with a record close it, the
        // rows without keep it open.
        const char* analytics;  // none: home stays open
    };
    using H = HomeScreen;
    const LoadingType S = LoadingType::Splash, D = LoadingType::Default;
    // The first ten rows show the splash, record analytics and close home; the generator is the
    // only one of them that is not additive. The last five use the default loading type and leave
    // home open. Of those, only missions brings up the loading screen.
    const Row rows[] = {
        {"monsters", &H::_monstersButton, "EditDna", true, true, S, false, false,
         "MonsterOverviewButton"},
        {"battle", &H::_battleArenaButton, "BattleLobby", true, true, S, false, false,
         "BattleLobbyButton"},
        {"teams", &H::_myTeamsButton, "MyTeams", true, true, S, false, false, "MyTeamsButton"},
        {"store", &H::_marketplaceButton, "Marketplace", true, true, S, false, false,
         "StoreButton"},
        {"inventory", &H::_inventoryButton, "MyInventory", true, true, S, false, false,
         "InventoryButton"},
        {"my monsters", &H::_myMonsterButton, "MyMonsters", true, true, S, false, true,
         "MyMonstersButton"},
        {"leaderboard", &H::_leaderboardButton, "Leaderboard", true, true, S, false, true,
         "LeaderboardButton"},
        {"prize wheel", &H::_casinoButton, "Roulette", true, true, S, false, true, "CasinoButton"},
        {"chat", &H::_openChatButton, "Chat", true, true, S, false, true, "ChatButton"},
        {"generator", &H::_generateMonsterButton, "MonsterGenerator", false, true, S, false, false,
         "MonsterGeneratorButton"},
        {"missions", &H::_openMissionsButton, "Missions", true, true, D, false, false, nullptr},
        {"notifications", &H::_openNotificationButton, "Notifications", true, false, D, true, false,
         nullptr},
        {"settings", &H::_settingsButton, "Settings", true, false, D, true, false, nullptr},
        {"profile", &H::_userContainer, "Profile", true, false, D, true, false, nullptr},
        {"name popup", nullptr, "ChangeDisplayName", true, false, D, true, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before may have left home or a popup open, so everything is closed and given two
        // frames before home opens again.
        manager->CloseAllScreens();
        Step(2);
        ASSERT_TRUE(OpenHome());
        if (row.button)
            ASSERT_TRUE(((*home).*row.button)->Press());
        else
            home->OpenChangeDisplayNameScreen().Forget();
        Step(3);

        ASSERT_EQ(ui->calls.size(), 1u);
        const auto& call = ui->calls[0];
        EXPECT_EQ(call.screenSpec.Data->SceneName(), row.scene);
        EXPECT_EQ(call.screenSpec.IsAdditive, row.additive);
        EXPECT_FALSE(call.screenSpec.IsPersistent);
        EXPECT_EQ(call.showLoadingScreen, row.overlay);
        EXPECT_EQ(call.loadingType, row.type);
        // Compared as an optional, so home must pass the flag explicitly: an empty value would not
        // equal false.
        EXPECT_EQ(call.doubleScene, std::optional<bool>(row.doubleScene));

        // The order matters as well as the content. "my monsters" expects opened, previous,
        // analytics, close; "missions" expects only opened. Home may close only after the new
        // screen is up.
        std::vector<std::string> expected{std::string("opened ") + row.scene};
        if (row.previousScreen)
            expected.push_back("previous HomeScene");
        if (row.analytics) {
            expected.push_back(std::string("analytics ") + row.analytics);
            expected.push_back("close");
        }
        EXPECT_EQ(events, expected);
        EXPECT_EQ(HomeIsOpen(), row.analytics == nullptr);
    }
}

TEST_F(HomeScreenTest, AScreenThatIsNotPartOfTheBuildShowsNotAvailableAndOpensNothing) {
    // Two ways to be unavailable: screen data without a scene, and a scene name the engine does
    // not know. Both have to be caught before the screen service is called.
    data.battleLobby = std::make_shared<ScreenData>();
    data.battleLobby->SetName("BattleLobby");         // no scene
    data.settings = MakeScreenData("SettingsScene");  // a scene that is not registered
    ASSERT_TRUE(OpenHome());
    home->_battleArenaButton->Press();
    home->_settingsButton->Press();
    Step(3);
    EXPECT_TRUE(ui->calls.empty());
    // The messages split the names into words. Without a scene the data's own name is used, so
    // "BattleLobby" reads "Battle Lobby"; otherwise the scene name is, so "SettingsScene" reads
    // "Settings Scene".
    EXPECT_EQ(popovers, (std::vector<std::string>{"Battle Lobby is not available yet.",
                                                  "Settings Scene is not available yet."}));
    EXPECT_TRUE(HomeIsOpen());
    // Refused presses must not leave home blocked, or the player could not press anything else.
    EXPECT_EQ(ShownVisibility(*home), VisibilityState::Interactable);
}

TEST_F(HomeScreenTest, AFailedOpenLeavesHomeOpenUsableAndWithoutOverlay) {
    ASSERT_TRUE(OpenHome());
    // Opening home has already reported itself ready. Clearing that leaves only what the failed
    // open reports.
    finished.clear();
    ui->fail = true;
    home->_monstersButton->Press();
    Step(3);
    EXPECT_TRUE(events.empty()) << "no previous-screen event, analytics record or close";
    EXPECT_TRUE(HomeIsOpen());
    EXPECT_EQ(ShownVisibility(*home), VisibilityState::Interactable);
    EXPECT_EQ(finished, std::vector<ScreensRecorded>{ScreensRecorded::none})
        << "the overlay the open brought up leaves";
}

TEST_F(HomeScreenTest, TheSetUpReportsReadyAndAsksForTheIntroWithAnEmptyRoster) {
    ASSERT_TRUE(OpenHome());
    EXPECT_EQ(userDatabase->matchHistoryReads, 1);
    EXPECT_EQ(userDatabase->recordReads, 1);
    // The report carries `home`, while the failure tests expect `none`: both take the overlay
    // away, but only this one records a screen start.
    EXPECT_EQ(finished, std::vector<ScreensRecorded>{ScreensRecorded::home});
    EXPECT_EQ(intros->plays, 1);
    EXPECT_TRUE(errors.empty());

    // Any screen's finished-loading event asks again (the service plays it once per player).
    bus().Invoke(FinishedLoadingEvent(true));
    EXPECT_EQ(intros->plays, 2);
}

TEST_F(HomeScreenTest, TheDefaultMonsterStandsOnHomeAndAnIndexOutsideTheRosterShowsTheFirst) {
    for (const char* id : {"a", "b", "c"}) {
        MonsterDbo monster;
        monster.NftId = id;
        roster->monsters.push_back(monster);
    }
    // With three monsters the valid indexes are 0 to 2. Index 1 picks "b", while -1 and 3 lie just
    // outside either end and fall back to the first, "a".
    for (int index : {1, -1, 3}) {
        SCOPED_TRACE(index);
        manager->CloseAllScreens();
        Step(2);
        roster->defaultIndex = index;
        // The recorded spawns and reports would otherwise pile up from one index to the next.
        roster->spawned.clear();
        finished.clear();
        ASSERT_TRUE(OpenHome());
        // One spawn request holding one id: home spawns only the monster it shows, not the whole
        // roster.
        EXPECT_EQ(roster->spawned, std::vector<std::vector<std::string>>{{index == 1 ? "b" : "a"}});
        ASSERT_EQ(roster->nearPoints.size(), 1u) << "the scene's near spawn point";
        ASSERT_TRUE(home->Monster());
        EXPECT_EQ(home->Monster()->nftId(), index == 1 ? "b" : "a");
        EXPECT_EQ(finished, std::vector<ScreensRecorded>{ScreensRecorded::home})
            << "ready once the monster stands";
    }
}

TEST_F(HomeScreenTest, AFailedSpawnClosesTheOverlayAndReportsOnTheSharedErrorPath) {
    MonsterDbo monster;
    monster.NftId = "a";
    roster->monsters = {monster};
    // The roster has a monster, so set-up gets as far as spawning and fails there.
    roster->spawnFails = true;
    ASSERT_TRUE(OpenHome());
    EXPECT_EQ(finished, std::vector<ScreensRecorded>{ScreensRecorded::none})
        << "the overlay leaves; no screen start is recorded";
    EXPECT_EQ(errors, std::vector<std::string>{HomeScreen::SetupFailedMessage});
    // The intro is asked for only after a set-up that succeeded.
    EXPECT_EQ(intros->plays, 0);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no monster template"));
}

TEST_F(HomeScreenTest, AMissingServiceClosesTheOverlayAndReportsInsteadOfLeavingThePlayerBehindIt) {
    // Removed before home opens, so set-up fails on the lookup. The screen itself still opens, and
    // the failure has to be reported from there.
    locator().Clear<IGlobalDatabaseService>();
    ASSERT_TRUE(OpenHome());
    EXPECT_EQ(errors, std::vector<std::string>{HomeScreen::SetupFailedMessage});
    EXPECT_EQ(finished, std::vector<ScreensRecorded>{ScreensRecorded::none});
    EXPECT_EQ(intros->plays, 0);
    home->_monstersButton->Press();
    Step(3);
    EXPECT_TRUE(ui->calls.empty()) << "no button is wired";
}

TEST_F(HomeScreenTest, ItsListenersActWhileItIsOpenAndNeverAfter) {
    ASSERT_TRUE(OpenHome());
    auto avatar = std::make_shared<engine::Sprite>("Avatar", nullptr, engine::Rect{});
    bus().Invoke(AvatarSwitchEvent{avatar});
    // The sprite has no texture; the check is only that this very object reached the image. The
    // placeholder must give way to it at the same time.
    EXPECT_EQ(home->_userImage->sprite(), avatar);
    EXPECT_TRUE(home->_userImage->gameObject()->activeSelf());
    EXPECT_FALSE(home->_placeholderImage->gameObject()->activeSelf());

    bus().Invoke(OpenProfileEvent{});
    Step(3);
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(ui->calls[0].screenSpec.Data->SceneName(), "Profile");

    // Logging out closes home. The two events raised afterwards are the ones that would open the
    // profile again and ask for the intro again.
    bus().Invoke(LogoutEvent{});
    Step(2);
    EXPECT_FALSE(HomeIsOpen());
    bus().Invoke(OpenProfileEvent{});
    bus().Invoke(FinishedLoadingEvent(true));
    Step(3);
    EXPECT_EQ(ui->calls.size(), 1u) << "a closed home hears nothing";
    // The one play comes from the set-up. A listener left behind would have made it 2.
    EXPECT_EQ(intros->plays, 1);
}

TEST_F(HomeScreenTest, TheServerVersionIsStoredOnlyOnceItsChangeLogWasRead) {
    struct Case {
        const char* name;
        const char* stored;  // "" : never checked on this device
        // Empty while the server's version has not arrived, which must be told apart from a
        // version that differs.
        std::optional<std::vector<std::string>> server;
        const char* fetched;  // the change log read, none when nothing is read
        const char* storedAfter;
    };
    // The version parts are joined with dots, so {"1", "5"} is "1.5". On a first start the running
    // build's version stands in for the stored one: against 1.4.0 an equal server version needs no
    // change log, while "1.5" reads one.
    const Case cases[] = {
        {"first start, same version", "", std::vector<std::string>{"1", "4", "0"}, nullptr,
         "1.4.0"},
        {"first start, newer server", "", std::vector<std::string>{"1", "5"}, "1.5", "1.5"},
        {"equal", "1.5", std::vector<std::string>{"1", "5"}, nullptr, "1.5"},
        {"different", "1.4.0", std::vector<std::string>{"2", "0", "0"}, "2.0.0", "2.0.0"},
        {"server version not there yet", "1.4.0", std::nullopt, nullptr, "1.4.0"},
    };
    // The build's version serves as the starting value in the rows with nothing stored.
    engine().application().version = "1.4.0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->CloseAllScreens();
        Step(2);
        auto store = prefs::Preferences::Instance();
        // Preferences keep their values from row to row, so a row that starts with nothing stored
        // has to delete the key.
        if (*c.stored)
            store->SetString(HomeScreen::CurrentGameVersionKey, c.stored);
        else
            store->DeleteKey(HomeScreen::CurrentGameVersionKey);
        catalogue->serverVersion = c.server;
        userDatabase->changeLogReads.clear();
        userDatabase->changeLogs.clear();
        ASSERT_TRUE(OpenHome());

        if (c.fetched) {
            ASSERT_EQ(userDatabase->changeLogReads, std::vector<std::string>{c.fetched});
            // The read is still waiting for its answer here. A stored version is untouched, and on
            // a first start the build's own 1.4.0 has already been written.
            EXPECT_EQ(store->GetString(HomeScreen::CurrentGameVersionKey),
                      *c.stored ? c.stored : "1.4.0")
                << "not before the change log has been read";
            // A null change log still counts as read: the request succeeded and there was merely
            // nothing to show, so the new version is stored after the next frame.
            userDatabase->changeLogs.back().TrySetResult(nullptr);
            Step();
        } else {
            EXPECT_TRUE(userDatabase->changeLogReads.empty());
        }
        EXPECT_EQ(store->GetString(HomeScreen::CurrentGameVersionKey), c.storedAfter);
    }
}

TEST_F(HomeScreenTest, AFailedChangeLogReadKeepsTheStoredVersion) {
    prefs::Preferences::Instance()->SetString(HomeScreen::CurrentGameVersionKey, "1.0");
    catalogue->serverVersion = std::vector<std::string>{"1", "1"};
    ASSERT_TRUE(OpenHome());
    ASSERT_EQ(userDatabase->changeLogs.size(), 1u);
    // The read fails instead of answering null. The stored "1.0" must stay, because it still
    // differs from the server's "1.1" and so leaves the change log due at a later check.
    userDatabase->changeLogs.back().TrySetException(
        std::make_exception_ptr(std::runtime_error("offline")));
    Step();
    EXPECT_EQ(prefs::Preferences::Instance()->GetString(HomeScreen::CurrentGameVersionKey), "1.0");
}

}  // namespace
}  // namespace gorvane
