// The leaderboard screen: tabs and the weekly switch, rows, own row and slider, prizes, the
// one-minute cache, failures, answers for a board no longer chosen, and the reset countdown.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Json/Enum.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/Leaderboard/LeaderboardScene.h"
#include "UI/Leaderboard/LeaderboardScreen.h"
#include "UI/Widgets/ToggleForPanels.h"
#include "tests/Backend/Analytics/AnalyticsTestSupport.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/UserDataFakes.h"
#include "tests/UI/Popovers/ItemPopoverFixture.h"

namespace gorvane {
namespace {

using Board = LeaderboardBattleModeType;
using namespace std::chrono;

// The enum name is the key everywhere in this test: FakeBoards stores rows, call counts, failures
// and held reads under it, and the prizes are keyed by it too. LEADERBOARD_TOURNAMENT, for
// example, becomes the text "LEADERBOARD_TOURNAMENT".
std::string NameOf(Board board) {
    return std::string(json::EnumName(board));
}

// Hands out one fixed session. The name "mira" matters beyond signing in: the row of an unranked
// player is expected to show it although the board's own record is then empty.
class SignedIn : public testing::IdleAuthenticationService {
public:
    std::shared_ptr<gameserver::ISession> session = std::make_shared<testing::FakeSession>("mira");
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return session; }
};

// Boards by name; each read is counted, may be held back until released, or fails.
class FakeBoards : public ILeaderboardData {
public:
    // What one board answers: the player's own record and the list of records. They are set apart
    // from each other, so the own rank need not match an entry of the list.
    struct Rows {
        LeaderboardObject self;
        std::vector<LeaderboardObject> records;
    };
    // Reads go through operator[], so a board that was not filled answers with an empty own record
    // and no rows instead of failing.
    std::map<std::string, Rows> boards;
    // Raised before the failure check, so a read that fails counts as well.
    std::map<std::string, int> selfCalls;
    std::map<std::string, int> recordCalls;
    // One log for both tournament calls, so that a test can check their order as well as their
    // number.
    std::vector<std::string> tournamentCalls;
    // Looked at by LeaderboardSelfCall alone: for a board named here the own record fails, while
    // its list of records would still be answered.
    std::set<std::string> failing;
    // Looked at by LeaderboardCall alone: the own record of a held board is answered at once and
    // just the list waits.
    std::set<std::string> held;
    // Held reads in the order they came, each with the board's name so that ReleaseAll can find
    // its rows.
    std::vector<std::pair<std::string, tasks::CompletionSource<std::vector<LeaderboardObject>>>>
        waiting;

    // `count` records, best first; the player ranks `mine` (0: no record).
    void Fill(Board board, int count, int mine = 0) {
        // Builds a whole new entry, so filling a board again replaces its records and its own
        // record. Fill(board, 250, 7) gives ranks 1 to 250, named p1 to p250, with 9999 down to
        // 9750 as the third value, and an own record of rank 7 with 77.
        Rows rows;
        for (int i = 1; i <= count; ++i)
            rows.records.emplace_back(json::Text(std::to_string(i)),
                                      json::Text("p" + std::to_string(i)),
                                      json::Text(std::to_string(10000 - i)));
        // With 0 the own record stays as default-constructed, which the screen is expected to show
        // as "unranked".
        if (mine > 0)
            rows.self = LeaderboardObject(json::Text(std::to_string(mine)), json::Text("mira"),
                                          json::Text("77"));
        boards[NameOf(board)] = rows;
    }
    // Answers the held reads with the rows the boards have now, not those they had when the read
    // was made. The list is moved out first: completing a source may run waiting code that reads
    // again, and a new held read must not grow the vector being walked.
    void ReleaseAll() {
        auto pending = std::move(waiting);
        waiting.clear();
        for (auto& [name, source] : pending)
            source.TrySetResult(boards[name].records);
    }

    tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string id) override {
        ++selfCalls[id];
        // The error travels inside the returned task and is not thrown by the call itself, so the
        // screen meets it where it awaits the answer, as with a real failed request.
        if (failing.count(id))
            return tasks::Task<LeaderboardObject>::FromException(
                std::make_exception_ptr(std::runtime_error("unreachable")));
        return tasks::FromResult(boards[id].self);
    }
    tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(std::string id) override {
        ++recordCalls[id];
        if (held.count(id)) {
            // The source is stored before its task is taken, so the task the screen waits for
            // belongs to the source that ReleaseAll completes later.
            waiting.emplace_back(id, tasks::CompletionSource<std::vector<LeaderboardObject>>());
            return waiting.back().second.GetTask();
        }
        return tasks::FromResult(boards[id].records);
    }
    // Tournament reads have their own log and ignore `failing` and `held`. They do not raise
    // selfCalls or recordCalls either, so a tournament board read through the wrong call shows up
    // as a missing log entry.
    tasks::Task<LeaderboardObject> TournamentSelfCall(std::string id) override {
        tournamentCalls.push_back("self " + id);
        return tasks::FromResult(boards[id].self);
    }
    tasks::Task<std::vector<LeaderboardObject>> TournamentCall(std::string id) override {
        tournamentCalls.push_back("records " + id);
        return tasks::FromResult(boards[id].records);
    }
};

// Serves tabs, prizes and the tournament's end from fields that a test can change. Tests that need
// other values set them before OpenBoard, so the screen finds them when it first asks.
class Catalogue : public testing::FakeCatalogue {
public:
    std::shared_ptr<json::OrderedMap<std::string, TabDbo>> tabs =
        std::make_shared<json::OrderedMap<std::string, TabDbo>>();
    // Keyed by the board's enum name, not by the tab's key.
    std::shared_ptr<json::OrderedMap<std::string, RewardDbo>> rewards =
        std::make_shared<json::OrderedMap<std::string, RewardDbo>>();
    // Seconds since the epoch. At 0 the end counts as not known, and the countdown is expected to
    // stand at zero.
    std::int32_t tournamentEnd = 0;

    // `active` switches the whole tab. The versions inside are all marked active, so an inactive
    // tab such as "Hidden" is left out because of its own flag and not for want of a usable
    // version.
    void AddTab(const std::string& key, std::vector<std::pair<LeaderboardVersion, Board>> versions,
                LeaderboardVersion defaultVersion, bool active = true) {
        TabDbo tab;
        tab.Active = active;
        tab.Default = defaultVersion;
        for (const auto& [version, board] : versions) {
            AlternateLeaderboard alternate;
            alternate.Active = true;
            alternate.Id = board;
            tab.Versions.insert_or_assign(version, alternate);
        }
        tabs->insert_or_assign(key, tab);
    }
    View<TabDbo> FetchTabs() override { return tabs; }
    View<RewardDbo> FetchRewards() override { return rewards; }
    std::int32_t FetchTournamentExpire() override { return tournamentEnd; }
};

// Puts `item` into both itemId and externalReward, so one helper serves item and external prizes;
// the type decides which one matters. The coin is left unset unless given, which keeps "no coin"
// apart from a coin whose value is 0.
std::shared_ptr<PlayerReward> Prize(RewardType type, std::optional<int> quantity,
                                    std::optional<CoinType> coin = std::nullopt,
                                    const std::string& item = {}) {
    auto reward = std::make_shared<PlayerReward>();
    reward->type = type;
    reward->quantity = quantity;
    if (coin)
        reward->coin = static_cast<std::int32_t>(*coin);
    reward->itemId = item;
    reward->externalReward = item;
    return reward;
}

// Monday 2026-12-21 10:30:00 UTC.
const system_clock::time_point kMonday = sys_days{2026y / 12 / 21} + hours(10) + minutes(30);

// Opens the real leaderboard scene over fake services, with a clock that stands still unless a
// test moves it.
class LeaderboardScreenTest : public testing::PopoverTest {
protected:
    // The fakes are declared at the end of the class but exist already here, since member
    // initialisers run before the constructor's body. A test can therefore still change what they
    // hold before it opens the screen.
    LeaderboardScreenTest() {
        engine().scenes().Register(kLeaderboardScene, [this](engine::Scene& scene) {
            BuildLeaderboardScene(scene, testing::MakeScreenData("Home"));
            for (const auto& root : scene.GetRootGameObjects())
                if (auto screen = root->GetComponent<LeaderboardScreen>()) {
                    // Screen and timer each have a clock of their own, and both must be replaced:
                    // the screen's decides how old a cached board is, the timer's gives the
                    // countdown. The lambdas read `now` at every call, so changing that field is
                    // enough to move time.
                    screen->_utcNow = [this] { return now; };
                    screen->_timer->_utcNow = [this] { return now; };
                }
        });
        locator().Register<IAuthenticationService>(auth);
        RegisterUserData(locator(), boards);
        locator().Register<IGlobalDatabaseService>(catalogue);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IItemService>(items);
        locator().Register<IItemIconLoader>(icons);

        // The tabs are added in another order than the screen should show them, so a screen that
        // kept the catalogue's order would fail the first test.
        catalogue->AddTab("Missions",
                          {{LeaderboardVersion::ALLTIME, Board::LEADERBOARD_MISSIONS_ALL_TIME_ID}},
                          LeaderboardVersion::ALLTIME);
        catalogue->AddTab("Hidden", {{LeaderboardVersion::ALLTIME, Board::LEADERBOARD_WIN_MATCH_3}},
                          LeaderboardVersion::ALLTIME, false);
        // The one tab with two versions, and so the one that shows the weekly switch. Its default
        // is the all-time version although the screen should open on the weekly one.
        catalogue->AddTab("1 vs 1",
                          {{LeaderboardVersion::ALLTIME, Board::LEADERBOARD_WIN_MATCH_1},
                           {LeaderboardVersion::WEEKLY, Board::LEADERBOARD_WIN_MATCH_1_WEEKLY}},
                          LeaderboardVersion::ALLTIME);
        catalogue->AddTab("Tournament",
                          {{LeaderboardVersion::CUSTOM, Board::LEADERBOARD_TOURNAMENT}},
                          LeaderboardVersion::CUSTOM);
        // The sizes pick the cases: 250 records are more than the 100 rows of the screen, 3 leave
        // most rows hidden, 0 is the empty board and 50 is the tournament's single page. The last
        // argument is the player's rank, left out for the empty board.
        boards->Fill(Board::LEADERBOARD_WIN_MATCH_1, 250, 7);
        boards->Fill(Board::LEADERBOARD_WIN_MATCH_1_WEEKLY, 3, 1);
        boards->Fill(Board::LEADERBOARD_MISSIONS_ALL_TIME_ID, 0);
        boards->Fill(Board::LEADERBOARD_TOURNAMENT, 50, 2);
    }

    // Returns null when the opened screen is of another type, which is why the tests assert the
    // result before using it. The extra steps give the first reads time to reach the rows.
    std::shared_ptr<LeaderboardScreen> OpenBoard() {
        ScreenSpec screenSpec{testing::MakeScreenData(kLeaderboardScene), true, false};
        auto opened = std::dynamic_pointer_cast<LeaderboardScreen>(
            Await(ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false)));
        Step(3);
        return opened;
    }
    ::testing::AssertionResult ChooseTab(const std::string& key) {
        // The tab's key is also the name of its object in the scene, so it completes the path. The
        // steps after the switch let the new board's answer arrive before the caller checks
        // anything.
        auto result = driver.SetToggle("LeaderboardScreen/Tabs/" + key, true);
        Step(2);
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.output;
    }
    ::testing::AssertionResult SetWeekly(bool on) {
        auto result = driver.SetToggle("LeaderboardScreen/WeeklySwitch/WeeklyToggle", on);
        Step(2);
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.output;
    }
    // Rows are hidden and not removed, so the size of _leaderboardPositions says nothing about how
    // many records are on view; the active flags have to be counted.
    static int ShownRows(const LeaderboardScreen& screen) {
        int shown = 0;
        for (const auto& row : screen._leaderboardPositions)
            shown += row->gameObject()->activeSelf() ? 1 : 0;
        return shown;
    }
    // Asks for the state within the hierarchy, so a widget under a hidden parent counts as not
    // shown even if its own flag is on.
    static bool Shown(const std::shared_ptr<engine::Component>& c) {
        return c->gameObject()->activeInHierarchy();
    }

    // Engine steps do not move this clock. A test about age or countdown has to change it by hand,
    // apart from any StepSeconds.
    system_clock::time_point now = kMonday;
    std::shared_ptr<SignedIn> auth = std::make_shared<SignedIn>();
    std::shared_ptr<FakeBoards> boards = std::make_shared<FakeBoards>();
    std::shared_ptr<Catalogue> catalogue = std::make_shared<Catalogue>();
    std::shared_ptr<testing::FakeRoster> roster = std::make_shared<testing::FakeRoster>();
    std::shared_ptr<testing::FakeItemService> items = std::make_shared<testing::FakeItemService>();
    std::shared_ptr<testing::FakeIconLoader> icons = std::make_shared<testing::FakeIconLoader>();
};

TEST_F(LeaderboardScreenTest, TheFirstTabOpensOnItsWeeklyBoard) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    std::vector<std::string> keys;
    for (const auto& tab : screen->Tabs())
        keys.push_back(tab->_name->text());
    // "Hidden" is missing because it is inactive, and "Missions" has moved behind "1 vs 1"
    // although it was added first.
    EXPECT_EQ(keys, (std::vector<std::string>{"1 vs 1", "Missions", "Tournament"}))
        << "active tabs, by the board of their default version";
    EXPECT_TRUE(screen->Tabs()[0]->_toggle->isOn());
    EXPECT_EQ(screen->CurrentFilter(), Board::LEADERBOARD_WIN_MATCH_1_WEEKLY);
    EXPECT_EQ(screen->_toggleLabel->text(), "WEEKLY");
    EXPECT_EQ(boards->recordCalls[NameOf(Board::LEADERBOARD_WIN_MATCH_1_WEEKLY)], 1);
    // operator[] yields 0 for a board that was never asked for, so the check also holds when the
    // map has no such entry.
    EXPECT_EQ(boards->recordCalls[NameOf(Board::LEADERBOARD_WIN_MATCH_1)], 0)
        << "the scene's first board is moved to its weekly version before any read";
    // The rows are there in full whatever the board's size; with three records the other 97 are
    // switched off.
    EXPECT_EQ(screen->_leaderboardPositions.size(), 100u);
    EXPECT_EQ(ShownRows(*screen), 3);
    EXPECT_TRUE(Shown(screen->_leaderboardPrizesHolder));
    EXPECT_FALSE(screen->_loading->activeSelf());
}

TEST_F(LeaderboardScreenTest, RowsOwnRowAndSliderFollowTheBoard) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    // References are enough: the same widgets are filled anew for each board, and `screen` keeps
    // their owner alive to the end of the test.
    const auto& own = *screen->_playerPosition;
    const auto& holder = *screen->_leaderboardPrizesHolder;

    // First place on the weekly board.
    EXPECT_EQ(own._positionText->text(), "<color=#FFB000>1</color>");
    EXPECT_TRUE(own._stText->gameObject()->activeSelf());
    // The slider runs the other way round from the ranks: its value is count - rank + 1, so first
    // place sits at the full end. Here that is 3 - 1 + 1 = 3. In first place the number on the
    // slider is hidden.
    EXPECT_EQ(holder._playerPostionSlider->maxValue(), 3);
    EXPECT_EQ(holder._playerPostionSlider->value(), 3);
    EXPECT_FALSE(holder._playerPositionInSliderText->gameObject()->activeSelf());

    // All time: 250 records, 100 rows; rank 7.
    ASSERT_TRUE(SetWeekly(false));
    EXPECT_EQ(screen->CurrentFilter(), Board::LEADERBOARD_WIN_MATCH_1);
    EXPECT_EQ(screen->_toggleLabel->text(), "ALL TIME");
    EXPECT_EQ(ShownRows(*screen), 100);
    // Index 99 holds rank 100, the last one with a row. Records 101 to 250 have no row but still
    // count for the slider below.
    EXPECT_EQ(screen->_leaderboardPositions[99]->_positionText->text(), "100");
    EXPECT_EQ(screen->_leaderboardPositions[0]->_positionText->text(), "<color=#FFB000>1</color>");
    EXPECT_EQ(own._positionText->text(), "7");
    EXPECT_FALSE(own._stText->gameObject()->activeSelf());
    EXPECT_EQ(holder._playerPostionSlider->maxValue(), 250);
    // 250 - 7 + 1 = 244, measured against all 250 records and not against the 100 rows.
    EXPECT_EQ(holder._playerPostionSlider->value(), 244);
    EXPECT_EQ(holder._playerPositionInSliderText->text(), "7");
    EXPECT_FALSE(Shown(screen->_leaderboardPrizesHolder)) << "no prizes on all-time boards";

    // A board without records, where the player has none either.
    ASSERT_TRUE(ChooseTab("Missions"));
    EXPECT_EQ(ShownRows(*screen), 0);
    EXPECT_EQ(own._positionText->text(), "unranked");
    EXPECT_EQ(own._nameText->text(), "mira");
    EXPECT_EQ(own._trophysText->text(), "0");
    // An empty board with no rank must give 0 for both; the formula used for ranked players does
    // not apply here.
    EXPECT_EQ(holder._playerPostionSlider->maxValue(), 0);
    EXPECT_EQ(holder._playerPostionSlider->value(), 0);
    EXPECT_EQ(holder._playerPositionInSliderText->text(), "unranked");
    // The toggle's parent is the WeeklySwitch object, which carries the label too, so the switch
    // disappears as a whole.
    EXPECT_FALSE(screen->_weeklyToggle->gameObject()->parent()->activeSelf())
        << "a tab with one version hides the switch";
}

TEST_F(LeaderboardScreenTest, TheTournamentReadsOnePageAndShowsItsPrizes) {
    // 50 hours and 5 minutes after the fixed clock, which is 2 days, 2 hours and 5 minutes, the
    // text expected below. The clock is not moved in this test, so the countdown is exact.
    catalogue->tournamentEnd = static_cast<std::int32_t>(
        duration_cast<seconds>((kMonday + hours(50) + minutes(5)).time_since_epoch()).count());
    // One prize of each kind the row has to tell apart: a named coin, an external reward, an item
    // and a second kind of coin. Their order is the placement.
    catalogue->rewards->insert_or_assign(
        NameOf(Board::LEADERBOARD_TOURNAMENT),
        RewardDbo{Prize(RewardType::Coin_Reward, 500, CoinType::CREDITS),
                  Prize(RewardType::External_Reward, 20, std::nullopt, "giftCard"),
                  Prize(RewardType::Item_Reward, 1, std::nullopt, "potion"),
                  Prize(RewardType::Coin_Reward, 3, CoinType::CASINO_TICKET)});
    // The prize carries just the id "potion"; the shown name has to come from the item service.
    items->Add("potion", "Potion", "0");
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    // The switch is turned off first to prove that the tournament's prizes do not depend on it. On
    // the all-time board that state hides them.
    ASSERT_TRUE(SetWeekly(false));
    ASSERT_TRUE(ChooseTab("Tournament"));
    EXPECT_EQ(screen->CurrentFilter(), Board::LEADERBOARD_TOURNAMENT);
    // Comparing the whole log shows that the own record is asked for first and that no second page
    // follows the first.
    EXPECT_EQ(boards->tournamentCalls,
              (std::vector<std::string>{"self LEADERBOARD_TOURNAMENT",
                                        "records LEADERBOARD_TOURNAMENT"}));
    EXPECT_EQ(ShownRows(*screen), 50);
    EXPECT_TRUE(Shown(screen->_leaderboardPrizesHolder)) << "shown with the switch off";
    EXPECT_EQ(screen->_timer->_display->text(), "RESETS IN:  <color=#FFB000>2D 2H 5M");

    struct Row {
        const char* placement;
        const char* name;
        const char* quantity;
        bool icon;
    };
    // The external reward gets a "$" before its quantity and no name, the item is the one with an
    // icon, and the ticket shows its quantity alone. The fourth prize covers a range of places,
    // not one.
    const std::vector<Row> expected{{"1st", "Credits", "500", false},
                                    {"2nd", "", "$20", false},
                                    {"3rd", "Potion", "1", true},
                                    {"4th to 7th", "", "3", false}};
    const auto& prizes = screen->_leaderboardPrizesHolder->_prizePlacingRef;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prizes[i]->_placement->text(), expected[i].placement) << i;
        EXPECT_EQ(prizes[i]->_itemName->text(), expected[i].name) << i;
        EXPECT_EQ(prizes[i]->_quantityText->text(), expected[i].quantity) << i;
        EXPECT_EQ(prizes[i]->_prizeImage->sprite() != nullptr, expected[i].icon) << i;
        EXPECT_EQ(prizes[i]->_trophyImage->sprite(),
                  screen->_leaderboardPrizesHolder->_trophies[i]);
    }
    EXPECT_FALSE(screen->_weeklyToggle->gameObject()->parent()->activeSelf());
}

TEST_F(LeaderboardScreenTest, ABoardReadInTheLastMinuteComesFromTheCache) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    const std::string weekly = NameOf(Board::LEADERBOARD_WIN_MATCH_1_WEEKLY);
    ASSERT_TRUE(ChooseTab("Missions"));
    // 59 seconds after the weekly board was read, just inside the minute. The switch stays on
    // while Missions is shown, so coming back chooses the weekly board again.
    now += seconds(59);
    ASSERT_TRUE(ChooseTab("1 vs 1"));
    EXPECT_EQ(boards->selfCalls[weekly], 1);
    EXPECT_EQ(boards->recordCalls[weekly], 1);
    EXPECT_EQ(ShownRows(*screen), 3);

    ASSERT_TRUE(ChooseTab("Missions"));
    // Now 121 seconds after the read and 62 after the last use, so the entry is too old by either
    // measure and both calls must be made again.
    now += seconds(62);
    ASSERT_TRUE(ChooseTab("1 vs 1"));
    EXPECT_EQ(boards->selfCalls[weekly], 2);
    EXPECT_EQ(boards->recordCalls[weekly], 2);
}

TEST_F(LeaderboardScreenTest, AFailedReadKeepsTheRowsAndTheLoadingIndicator) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    // Failing the own record is enough to fail the board: its 250 rows must not appear even though
    // the list itself could be read.
    boards->failing.insert(NameOf(Board::LEADERBOARD_WIN_MATCH_1));
    ASSERT_TRUE(SetWeekly(false));
    EXPECT_TRUE(screen->_loading->activeSelf());
    EXPECT_EQ(ShownRows(*screen), 3) << "the weekly rows stay";
    EXPECT_TRUE(logs.Contains("could not be read"));

    // Nothing was cached: the next try reads again.
    boards->failing.clear();
    // The switch is already off, so it has to go on and off again for the all-time board to be
    // chosen a second time.
    ASSERT_TRUE(SetWeekly(true));
    ASSERT_TRUE(SetWeekly(false));
    EXPECT_EQ(ShownRows(*screen), 100);
    EXPECT_FALSE(screen->_loading->activeSelf());
}

TEST_F(LeaderboardScreenTest, AnAnswerForABoardNoLongerChosenIsNotShown) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    // Just the list is held back; the own record is answered, so the screen is left halfway
    // through loading the all-time board.
    boards->held.insert(NameOf(Board::LEADERBOARD_WIN_MATCH_1));
    ASSERT_TRUE(SetWeekly(false));  // the all-time read waits
    ASSERT_TRUE(SetWeekly(true));   // the weekly board comes from the cache
    EXPECT_EQ(ShownRows(*screen), 3);
    // Had the late answer been shown, there would be 100 rows and not 3. The steps give it the
    // chance to arrive wrongly.
    boards->ReleaseAll();
    Step(2);
    EXPECT_EQ(ShownRows(*screen), 3) << "the late all-time answer is dropped";
    EXPECT_EQ(screen->CurrentFilter(), Board::LEADERBOARD_WIN_MATCH_1_WEEKLY);

    // It was kept: choosing all time now needs no read.
    boards->held.clear();
    ASSERT_TRUE(SetWeekly(false));
    // The 1 is the held read from before. The clock has not moved, so the kept answer is still
    // fresh enough to fill the 100 rows.
    EXPECT_EQ(boards->recordCalls[NameOf(Board::LEADERBOARD_WIN_MATCH_1)], 1);
    EXPECT_EQ(ShownRows(*screen), 100);
}

TEST_F(LeaderboardScreenTest, TheCountdownRunsToTheNextSundayAndTicksEveryMinute) {
    // Each day of one week, Sunday included (a Sunday counts to the next Sunday).
    const sys_days sunday = sys_days{2026y / 12 / 27};
    const std::int64_t nextSunday =
        duration_cast<seconds>((sunday + days(7)).time_since_epoch()).count();
    // Day 0 is Sunday 27 December at 13:00 and day 6 is Saturday 2 January at 13:00. All seven
    // must give Sunday 3 January at 00:00.
    for (int day = 0; day < 7; ++day) {
        const auto at = sunday + days(day) + hours(13);
        EXPECT_EQ(LeaderboardTimer::NextSunday(at), nextSunday) << "day " << day;
    }
    // At the very moment of the reset the countdown starts over with a full week of 7 * 86400
    // seconds and does not stand at zero.
    EXPECT_EQ(LeaderboardTimer::NextSunday(sunday + days(7)), nextSunday + 7 * 86400)
        << "Sunday 00:00 itself";
    // 200000 seconds are 2 days (172800) with 27200 left, then 7 hours (25200) with 2000 left,
    // then 33 minutes. The last 20 seconds are dropped, not rounded up.
    EXPECT_EQ(LeaderboardTimer::ConvertSeconds(200000), "2D 7H 33M");

    // Thirty seconds before midnight, so 6 days and 30 seconds remain and the text reads 6D 0H 0M.
    // Three minutes later the days and hours both step down.
    now = sunday + hours(23) + minutes(59) + seconds(30);
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->_timer->_display->text(), "RESETS IN:  <color=#FFB000>6D 0H 0M");
    now += minutes(3);
    // Engine time and the clock are separate here: 61 seconds of steps bring the timer past its
    // one-minute tick, and the text it then writes follows the three minutes added to `now`.
    StepSeconds(61);
    EXPECT_EQ(screen->_timer->_display->text(), "RESETS IN:  <color=#FFB000>5D 23H 57M");

    // The tournament's end is not known yet.
    ASSERT_TRUE(ChooseTab("Tournament"));
    // With an end of 0 the difference to the clock is far below zero, and the text must stop at
    // zero instead of showing negative values.
    EXPECT_EQ(screen->_timer->_display->text(), "RESETS IN:  <color=#FFB000>0D 0H 0M");
}

TEST_F(LeaderboardScreenTest, TheBackButtonClosesTheScreenAndOpensHome) {
    auto screen = OpenBoard();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Click("LeaderboardScreen/BackButton"));
    // Closing and opening take a number of steps, so the test waits for a TestScreen, the type
    // that stands for Home here. The leaderboard is no TestScreen, so the cast stays null until
    // the change is done.
    EXPECT_TRUE(RunUntil(
        [&] {
            return std::dynamic_pointer_cast<testing::TestScreen>(ui->ActiveScreen()) != nullptr;
        },
        300));
    // The test's own pointer keeps the object alive after it is closed, so it can still be asked
    // whether it was destroyed.
    EXPECT_TRUE(screen->IsDestroyed());
}

}  // namespace
}  // namespace gorvane
