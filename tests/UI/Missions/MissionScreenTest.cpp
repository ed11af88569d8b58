// The missions screen: its lists, cards and countdown, the refresh at UTC midnight, closing while
// cards are added, a failed first read, and the card's progress animation.
#include <locale>

#include "Backend/Events/PopoverEvents.h"
#include "UI/Missions/MissionScreen.h"
#include "UI/Missions/MissionsScene.h"
#include "tests/UI/Settings/SettingsFixture.h"

namespace gorvane {
namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::system_clock;
using testing::Json;

// Builds a UTC time point from calendar parts. The date becomes a count of days, and the hour,
// minute and second are added to it, so no local time zone enters the expected values.
Clock::time_point Utc(int year, unsigned month, unsigned day, int hour, int minute,
                      int second = 0) {
    const std::chrono::sys_days date = std::chrono::year_month_day{
        std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return date + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second);
}

// One mission as the stored JSON holds it, with the name serving as the id too. `completed` is
// independent of `progression`, so a test can store a completed mission at 1 of 3. `level` goes
// into `classification`, which picks the difficulty label: 1 gives MEDIUM, 4 gives EXTREME.
Json Mission(const std::string& name, float progression, int total, bool completed, int level = 1) {
    return Json{{"name", name},
                {"id", name},
                {"description", name + " description"},
                {"classification", level},
                {"missionProgression",
                 {{"missionType", 0}, {"total", total}, {"progression", progression}}},
                {"reward", 10},
                {"completed", completed},
                {"startTime", 0},
                {"finishTime", 0}};
}

class MissionScreenTest : public testing::SettingsWorldTest {
protected:
    // Registers the missions scene and signs a player in before a test opens the screen. The
    // listener keeps the callback of the latest error event, so that a test can retry the failed
    // read itself.
    MissionScreenTest() {
        engine().scenes().Register(kMissionsScene, BuildMissionsScene);
        SignIn();
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { retry = e.ErrorCallback; });
    }
    // Makes the engine's UTC clock read `now` at this moment. The clock is set by its start time,
    // so the seconds already run are taken off: after 3 s of running, the start lies 3 s before
    // `now`. Time then moves on with the frames, which is why tests leave a margin. The cast
    // brings the fractional seconds to the clock's own unit.
    void SetUtcNow(Clock::time_point now) {
        engine().SetStartUtc(
            now - std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(engine().time().realtimeSinceStartup)));
    }
    // Writes the record that the screen reads, with the list under "missions". A change reaches an
    // open screen at its next read, at midnight or on a retry. The value need not be an array,
    // which is how a test makes the read fail.
    void StoreMissions(const Json& missions) {
        Store("PlayerMissions", "daily", Json{{"missions", missions}}.dump());
    }
    // Opens the screen the way home does; gives it once the screen manager holds it.
    std::shared_ptr<MissionScreen> OpenMissions() {
        // Waits for the opening to end, not for the cards, so callers settle until the first card
        // is there. The cast gives null if another kind of screen was opened.
        auto opening = ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Missions"), true, false},
                                           true, LoadingType::Default);
        return std::dynamic_pointer_cast<MissionScreen>(Run(opening));
    }
    static Strings Titles(const engine::GameObject& list) {
        Strings titles;
        // Destroyed cards can still be among the children after a refresh, so they are passed
        // over. The children left must each carry a MissionInfoTemplate, since its title is read
        // without a check.
        for (const auto& child : list.children())
            if (!child->IsDestroyed())
                titles.push_back(
                    child->GetComponent<MissionInfoTemplate>()->_missionTitleText->text());
        return titles;
    }

    // Empty until an error event arrives, so a test checks it before calling it.
    std::function<void()> retry;
};

TEST_F(MissionScreenTest, CardsComeOneByOneIntoTheirListsWithTheCountdownAndTheCoins) {
    // A moment before 21:30, so that the reading, a few frames later, is at 21:30.
    SetUtcNow(Utc(2026, 3, 14, 21, 29, 58));
    // Ongoing and completed missions alternate, so the second card is the first to go into the
    // completed list. That shows both the sorting and the moment when that list becomes visible.
    StoreMissions(Json::array({Mission("one", 2.7f, 5, false), Mission("two", 1, 3, true, 4),
                               Mission("three", 0, 1, false), Mission("four", 0, 2, true)}));
    server->SetWallet(userId, R"({"missionCoin": 42})");
    auto screen = OpenMissions();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle([&] { return screen->Cards().size() == 1; }));
    EXPECT_FALSE(screen->_completeMissionsSpawnReference->activeSelf());

    // The cards are spaced in time: 0.3 s brings one more card but not two, and a further 0.6 s
    // brings the last two.
    StepSeconds(0.3);
    EXPECT_EQ(screen->Cards().size(), 2u);
    EXPECT_TRUE(screen->_completeMissionsSpawnReference->activeSelf()) << "shown with card two";
    StepSeconds(0.6);
    ASSERT_EQ(screen->Cards().size(), 4u);
    EXPECT_EQ(Titles(*screen->_onGoingMissionsSpawnReference), (Strings{"one", "three"}));
    EXPECT_EQ(Titles(*screen->_completeMissionsSpawnReference), (Strings{"two", "four"}));
    EXPECT_EQ(screen->_playerMissionCoinText->text(), "42");
    // The text drops partial minutes. Starting at 21:29:58 leaves two seconds in which the time
    // left is still at least 2 h 30 min; a reading after 21:30:00 would give 2H 29M.
    EXPECT_EQ(screen->_timeToResetMissionsText->text(),
              "Missions Refresh In: <color=#FFB000> 2H 30M </color>");
    EXPECT_TRUE(screen->_uiContainer->activeSelf());
    ASSERT_TRUE(Settle([&] {
        return History() == Strings{"Home", "Missions"};
    })) << "the overlay has left";

    // Cards() keeps the order of the stored missions, whichever list a card went to. Mission "one"
    // has 2.7 of 5, and both the text and the slider show the whole part, 2.
    const auto& first = *screen->Cards()[0];
    EXPECT_EQ(first._progressionText->text(), "2/5");
    EXPECT_FLOAT_EQ(first._progressSlider->value(), 2);
    EXPECT_FLOAT_EQ(first._progressSlider->maxValue(), 5);
    EXPECT_EQ(first._missionDificultText->text(), "MEDIUM");
    EXPECT_EQ(first._missionDescriptionText->text(), "one description");
    EXPECT_EQ(first._rewardText->text(), "10");
    const auto& second = *screen->Cards()[1];
    EXPECT_EQ(second._progressionText->text(), "3/3") << "a completed mission shows its total";
    EXPECT_FLOAT_EQ(second._progressSlider->value(), 3);
    EXPECT_EQ(second._missionDificultText->text(), "EXTREME");

    // At midnight the missions are read again; an empty list keeps the cards.
    StoreMissions(Json::array());
    // 150 steps of 60 s make up the 2 h 30 min that the countdown showed.
    Step(150, 60.0f);
    Settle();
    EXPECT_EQ(screen->Cards().size(), 4u);
    EXPECT_EQ(screen->_timeToResetMissionsText->text(),
              "Missions Refresh In: <color=#FFB000> 2H 30M </color>")
        << "the text keeps its first value";
}

TEST_F(MissionScreenTest, TheRefreshComesAtTheNextUtcMidnight) {
    struct Case {
        Clock::time_point now;
        Clock::time_point reset;
        const char* left;
    };
    // The cases cover the end of a month, of a year and of February in a leap year. Half a minute
    // past 23:00 leaves 59 min 30 s, shown as 59M. At midnight exactly the next reset is the
    // following day, and since whole days are left out of the text, those 24 hours read 0H 0M.
    const Case cases[] = {
        {Utc(2026, 3, 14, 21, 30), Utc(2026, 3, 15, 0, 0), "2H 30M"},
        {Utc(2026, 1, 31, 23, 0), Utc(2026, 2, 1, 0, 0), "1H 0M"},
        {Utc(2026, 1, 31, 23, 0, 30), Utc(2026, 2, 1, 0, 0), "0H 59M"},
        {Utc(2026, 12, 31, 0, 0), Utc(2027, 1, 1, 0, 0), "0H 0M"},
        {Utc(2028, 2, 28, 12, 0), Utc(2028, 2, 29, 0, 0), "12H 0M"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissionScreen::NextReset(c.now), c.reset);
        EXPECT_EQ(MissionScreen::TimeLeftText(c.reset - c.now),
                  std::string("Missions Refresh In: <color=#FFB000> ") + c.left + " </color>");
    }

    SetUtcNow(Utc(2026, 3, 14, 23, 0));
    StoreMissions(Json::array({Mission("old", 0, 1, false)}));
    auto screen = OpenMissions();
    ASSERT_TRUE(Settle([&] { return screen->Cards().size() == 1; }));
    StoreMissions(Json::array({Mission("new", 0, 1, false), Mission("newer", 0, 1, false)}));
    // From 23:00, 59 steps of a minute lead to about 23:59. The new list is already stored, so
    // seeing "old" here proves that the screen has not read again before midnight.
    Step(59, 60.0f);
    Settle();
    EXPECT_EQ(Titles(*screen->_onGoingMissionsSpawnReference), Strings{"old"}) << "not yet";
    // Two more minutes pass midnight. The count goes from one to two, not three, because the
    // refresh replaces the old card instead of adding to it.
    Step(2, 60.0f);
    ASSERT_TRUE(Settle([&] { return screen->Cards().size() == 2; }));
    EXPECT_EQ(Titles(*screen->_onGoingMissionsSpawnReference), (Strings{"new", "newer"}));
}

TEST_F(MissionScreenTest, ClosingStopsTheCardsAndTheMidnightRefresh) {
    SetUtcNow(Utc(2026, 3, 14, 23, 59));
    StoreMissions(Json::array(
        {Mission("a", 0, 1, false), Mission("b", 0, 1, false), Mission("c", 0, 1, false)}));
    auto screen = OpenMissions();
    ASSERT_TRUE(Settle([&] { return screen->Cards().size() == 1; }));
    // Closed while "b" and "c" are still to come and midnight is a minute away, so both pending
    // pieces of work have to stop.
    screen->CloseSelf();
    // 1.5 s is longer than the remaining two cards would need, and the three minutes after it pass
    // midnight. The shared pointer keeps the closed screen's object readable for the checks below.
    StepSeconds(1.5);
    Step(3, 60.0f);
    Settle();
    EXPECT_TRUE(screen->IsDestroyed());
    EXPECT_EQ(screen->Cards().size(), 1u) << "no card is added to a closed screen";
    EXPECT_TRUE(errors.empty());
}

TEST_F(MissionScreenTest, AFailedFirstReadLetsTheOverlayGoAndOffersARetry) {
    SetUtcNow(Utc(2026, 3, 14, 9, 59, 58));
    // A string where the list should be makes the first read fail.
    StoreMissions("not a list");
    auto screen = OpenMissions();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle([&] { return !errors.empty(); }));
    ASSERT_TRUE(Settle([&] {
        return History() == Strings{"Home", "Missions"};
    })) << "the overlay leaves";
    ASSERT_TRUE(retry);
    EXPECT_EQ(screen->_timeToResetMissionsText->text(), "") << "no countdown without missions";

    StoreMissions(Json::array({Mission("back", 0, 1, false)}));
    // Runs the failed read again, now against a valid list. The clock is still just before 10:00,
    // so 14 full hours remain until midnight.
    retry();
    ASSERT_TRUE(Settle([&] { return !screen->_timeToResetMissionsText->text().empty(); }));
    EXPECT_EQ(screen->Cards().size(), 1u);
    EXPECT_EQ(screen->_timeToResetMissionsText->text(),
              "Missions Refresh In: <color=#FFB000> 14H 0M </color>");
}

TEST_F(MissionScreenTest, ANewPlayerReceivesTheDailySetOnceAndKeepsItsProgress) {
    StoreCatalogue(AccountRpcs::DailyMissionsCollection, "daily",
                   Json{{"missions", Json::array({Mission("daily one", 0, 2, false)})}}.dump());
    // The player has no missions yet, so the grant gives them the catalogue's daily set.
    AccountRpcs::GrantDailyMissions(*server, userId);
    auto screen = OpenMissions();
    ASSERT_TRUE(Settle([&] { return screen->Cards().size() == 1; }));
    EXPECT_EQ(Titles(*screen->_onGoingMissionsSpawnReference), Strings{"daily one"});

    // Progress of 1 differs from the catalogue's 0, so a second grant that overwrote the record
    // would show. The check reads the server's storage directly, not the open screen.
    StoreMissions(Json::array({Mission("daily one", 1, 2, false)}));
    AccountRpcs::GrantDailyMissions(*server, userId);
    const Json kept = Json::parse(server->ListStorage("PlayerMissions", userId)[0].Value);
    EXPECT_EQ(kept["missions"][0]["missionProgression"]["progression"], 1) << "not replaced";
}

// A device whose number format writes a decimal comma.
struct CommaFormat : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(MissionScreenTest, ProgressAnimatesToTheCappedValueThenCompletesInvariantly) {
    auto object = engine::Instantiate(MissionInfoTemplate::Template());
    auto card = object->GetComponent<MissionInfoTemplate>();
    MissionDbo mission;
    mission.Name = "Win";
    mission.MissionProgression.Total = 5;
    mission.MissionProgression.Progression = 1;
    card->Setup(mission);
    // The new locale owns the facet and deletes it. The global locale is shared by the whole
    // process and is put back on the last line, so the checks in between must be EXPECT: a failing
    // ASSERT would return early and leave the comma to later tests.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaFormat));
    // The text changes at once, while the bar moves to the new value over the following frames.
    // The number is written with a point although the global locale asks for a comma.
    card->UpdateProgression(2.5f, "{0} of {1}");
    EXPECT_EQ(card->_progressionText->text(), "2.5 of 5");
    StepSeconds(1);
    EXPECT_FLOAT_EQ(card->_progressSlider->value(), 2.5f);
    EXPECT_FALSE(card->_completedText->gameObject()->activeSelf());

    // 7 is capped at the total of 5, in the text at once and in the bar at its end. The completed
    // look waits for the bar: still hidden after 0.5 s, shown after 1.5 s.
    card->UpdateProgression(7);
    EXPECT_EQ(card->_progressionText->text(), "5/5");
    StepSeconds(0.5);
    EXPECT_FALSE(card->_completedText->gameObject()->activeSelf()) << "the bar is still moving";
    StepSeconds(1);
    EXPECT_FLOAT_EQ(card->_progressSlider->value(), 5);
    EXPECT_TRUE(card->_completedText->gameObject()->activeSelf());
    EXPECT_EQ(card->_fillImage->color().r, card->_completedColor.r);
    std::locale::global(previous);
}

}  // namespace
}  // namespace gorvane
