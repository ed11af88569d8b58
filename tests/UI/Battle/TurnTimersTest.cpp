// The turn countdown, the match clock and the turn number.
#include <gtest/gtest.h>

#include "UI/Battle/Hud/TurnTimers.h"
#include "UI/Core/ScreenSceneParts.h"
#include "tests/UI/Battle/MonsterHudFixture.h"

namespace gorvane {
namespace {

using testing::MakeHudMonster;

// For the parts that need no HUD: the two counters, which only need the engine's time to pass, and
// the clock text.
class TurnTimersTest : public testing::WorldTest {};

TEST_F(TurnTimersTest, ACountdownStepsUntilAStepReachesZeroOrBelow) {
    // Start value, number of updates expected, and the value left at the end.
    struct Case {
        float start;
        int steps;
        float last;
    };
    // With a step of 0.12, a start of 7 still stands at 0.04 after 58 steps, so a 59th takes it to
    // -0.08. The overshoot is kept, not cut to zero. A start of exactly 0.12 ends at 0 after one
    // step, and a start at or below zero never steps.
    for (const Case& c : {Case{7, 59, -0.08f}, Case{20, 167, -0.04f}, Case{0.12f, 1, 0},
                          Case{0, 0, 0}, Case{-1, 0, -1}}) {
        auto countdown = std::make_shared<Countdown>(c.start, 0.12f);
        std::vector<float> values;
        countdown->AddListenerOnUpdateTimer(
            [&values](float v, ui::Slider*) { values.push_back(v); });
        // The slider is optional: with null the count still runs and tells its listeners.
        countdown->StartTimer(nullptr);
        StepSeconds(c.start * 1.25 + 1);  // frame-timed steps end on frames
        ASSERT_EQ(static_cast<int>(values.size()), c.steps) << c.start;
        EXPECT_NEAR(countdown->GetCurrentTime(), c.last, 1e-3f) << c.start;
        // Only the last step is at or below zero.
        for (std::size_t i = 0; i + 1 < values.size(); ++i)
            EXPECT_GT(values[i], 0.0f);
    }
}

TEST_F(TurnTimersTest, APausedCountCannotGoOnAndARestartOnlyResetsTheValue) {
    auto countdown = std::make_shared<Countdown>(5, 0.5f);
    countdown->StartTimer(nullptr);
    StepSeconds(1.1);
    countdown->PauseTimer();
    const float paused = countdown->GetCurrentTime();
    // Steps of half a second: 1.1 seconds hold two of them, so 5 falls to 4.
    EXPECT_FLOAT_EQ(paused, 4.0f);
    StepSeconds(2);
    EXPECT_EQ(countdown->GetCurrentTime(), paused);
    countdown->RestartTimer();
    EXPECT_EQ(countdown->GetCurrentTime(), 5.0f);

    auto stopwatch = std::make_shared<Stopwatch>(1.0f);
    stopwatch->StartTimer(nullptr);
    // The extra 0.05 puts the third tick clearly inside the time that is stepped.
    StepSeconds(3.05);
    EXPECT_EQ(stopwatch->GetCurrentTime(), 3.0f);
    stopwatch->RestartTimer();  // the count under way keeps its own value
    StepSeconds(1);
    // 3 plus one more tick. Had the restart reached the running count, this would be 1.
    EXPECT_EQ(stopwatch->GetCurrentTime(), 4.0f);
    stopwatch->PauseTimer();
    StepSeconds(2);
    EXPECT_EQ(stopwatch->GetCurrentTime(), 4.0f);
}

TEST_F(TurnTimersTest, TheClockTextIsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are dropped, not rounded, and minutes do not roll over into hours: 3600 seconds
    // read "60:00", and 6000 need a third digit.
    for (const Case& c : {Case{0, "00:00"}, Case{0.9f, "00:00"}, Case{65, "01:05"},
                          Case{3599, "59:59"}, Case{3600, "60:00"}, Case{6000, "100:00"}})
        EXPECT_EQ(TimerManager::FormatTime(c.seconds), c.text) << c.seconds;
}

// Works with three monsters: a0 on the near side, e0 on the far side, and x0, which is near but
// gets no nickname here.
class TimerManagerTest : public testing::MonsterHudTest {
protected:
    TimerManagerTest() {
        auto object = engine::GameObject::Create("Timers");
        timers = object->AddComponent<TimerManager>();
        timers->_roundTimerValueText = scene_parts::AddLabel(*object, "Clock");
        timers->_turnCount = scene_parts::AddLabel(*object, "Turn");
        timers->_playerTurnTimerSlider =
            engine::GameObject::Create("PlayerBar", object.get())->AddComponent<ui::Slider>();
        timers->_enemyTurnTimerSlider =
            engine::GameObject::Create("EnemyBar", object.get())->AddComponent<ui::Slider>();
        // Has to come before the spawn events below, as those are how the timers learn which side
        // a monster is on.
        timers->Setup();
        for (const auto& [id, near] : {std::pair{"a0", true}, std::pair{"e0", false}}) {
            auto monster = MakeHudMonster(id, 50);
            monster->record.Nickname = std::string("Nick ") + id;
            bus().Invoke(MonsterSpawnedEvent(monster, 0, near));
        }
        auto unnamed = MakeHudMonster("x0", 50);
        bus().Invoke(MonsterSpawnedEvent(unnamed, 1, true));
    }
    ~TimerManagerTest() override { timers->Dispose(); }

    // The rounds value is what appears as "Turn: N", provided the actor is known.
    void BeginTurn(const std::string& actor, int rounds) {
        BeginRoundMessage message;
        message.CurrentMonsterAction = actor;
        message.TimelineState = std::make_shared<BattleTimeline>();
        message.TimelineState->Rounds = rounds;
        bus().Invoke(BeginRoundMessageReceivedEvent(std::move(message)));
    }
    // Of the whole set-up event only the battle time is filled in; it becomes the turn length in
    // seconds.
    void Hud(int battleTime) { bus().Invoke(SetupBattleHudEvent({}, {}, battleTime, {}, {})); }
    float PlayerBar() const { return timers->_playerTurnTimerSlider->value(); }
    float EnemyBar() const { return timers->_enemyTurnTimerSlider->value(); }
    std::string Turn() const { return timers->_turnCount->text(); }
    std::string Clock() const { return timers->_roundTimerValueText->text(); }

    std::shared_ptr<TimerManager> timers;
};

TEST_F(TimerManagerTest, TheTurnBarRunsOnTheActorsSideUntilTheOutputsArrive) {
    EXPECT_EQ(Turn(), "Turn: 0");
    // Before the HUD set-up the turn has no length: nothing moves.
    BeginTurn("a0", 1);
    EXPECT_EQ(timers->_playerTurnTimerSlider->maxValue(), 0.0f);
    StepSeconds(0.5);
    EXPECT_EQ(PlayerBar(), 0.0f);

    Hud(20);
    BeginTurn("a0", 1);
    EXPECT_EQ(timers->_playerTurnTimerSlider->maxValue(), 20.0f);
    EXPECT_EQ(PlayerBar(), 20.0f);
    EXPECT_EQ(Turn(), "Turn: 1");
    StepSeconds(1.0);
    // A range rather than one value, since the bar moves in steps that need not land on the full
    // second.
    EXPECT_LT(PlayerBar(), 19.2f);
    EXPECT_GT(PlayerBar(), 18.8f);

    // A second begin for the player's side: the first count stops.
    BeginTurn("a0", 2);
    EXPECT_EQ(PlayerBar(), 20.0f);
    StepSeconds(0.5);
    const float afterHalf = PlayerBar();
    // Half a second may cost about half a unit. If the first count were still running, it would
    // pull the bar down as well.
    EXPECT_GT(afterHalf, 19.4f);

    // The outputs freeze the bar where it is.
    bus().Invoke(ActionOutputMessageReceivedEvent(std::make_shared<ActionOutputMessage>()));
    StepSeconds(1);
    EXPECT_EQ(PlayerBar(), afterHalf);

    // The opponent's monster uses the opponent's bar.
    BeginTurn("e0", 3);
    EXPECT_EQ(EnemyBar(), 20.0f);
    // Longer than the turn, so the enemy's bar runs out. The player's bar must stay frozen where
    // the outputs left it.
    StepSeconds(25);
    EXPECT_LE(EnemyBar(), 0.0f);
    EXPECT_EQ(PlayerBar(), afterHalf);
    EXPECT_EQ(Turn(), "Turn: 3");

    // A monster that was never registered (or has no nickname) gets nothing.
    BeginTurn("x0", 4);
    BeginTurn("ghost", 5);
    // Neither 4 nor 5 shows up: for an actor without a registered name even the turn number stays
    // as it was.
    EXPECT_EQ(Turn(), "Turn: 3");
}

TEST_F(TimerManagerTest, TheMatchClockCountsFromTheEndOfLoadingAndRestartsOnARejoin) {
    EXPECT_EQ(Clock(), "");
    bus().Invoke(FinishedLoadingUIScreenEvent{});
    EXPECT_EQ(Clock(), "00:00");
    StepSeconds(3.05);
    EXPECT_EQ(Clock(), "00:03");

    bus().Invoke(ReconnectMatchEvent(ReconnectMatchMessage{}));
    // The clock goes back to zero at once, without waiting for the first tick.
    EXPECT_EQ(Clock(), "00:00");
    StepSeconds(2.05);
    EXPECT_EQ(Clock(), "00:02") << "one count, once a second";
    // A rejoin must not add a second listener beside the first.
    EXPECT_EQ(timers->RoundStopwatch()->ListenerCount(), 1u);
}

}  // namespace
}  // namespace gorvane
