// The battle loader on doubles, on the virtual clock: the steps of a first load and of a rejoin,
// the photos, the animation wait, a message without a side, and a run that fails.
#include <gtest/gtest.h>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IMatchService.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Gameplay/Battle/BattleLoaderSystem.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/Gameplay/Battle/BattleFixture.h"
#include "tests/Support/IdleMatchmakingService.h"

namespace gorvane {
namespace {

using testing::BattleDoubles;
using testing::Journal;
using testing::kBattleFrame;
using testing::NowMs;

// Stands in for the match service and writes the calls that matter here into a journal with their
// virtual time, as in "PlayerIsDone@4100".
class RecordingMatchService : public IMatchService {
public:
    // This is a reference to the fixture's own journal, so service calls and bus events land in
    // one list and their order can be compared.
    Journal& sent;
    explicit RecordingMatchService(Journal& journal) : sent(journal) {}
    tasks::Task<void> SendInputAsync(ActionInputPayload) override { return Done("input"); }
    tasks::Task<void> SendInputPlayerIsDone(std::string) override { return Done("PlayerIsDone"); }
    tasks::Task<void> QuitMatch() override { return Done("Quit"); }
    tasks::Task<void> PingMatch() override { return Done("Ping"); }
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return nullptr; }
    std::int32_t FetchBattleMode() const override { return 2; }
    tasks::Task<void> SendRequestToReceiveNewLoadMessage() override {
        return Done("LoadingRequest");
    }
    void Dispose() override {}

private:
    // The returned task is already complete, so the double adds no delay and the measured times
    // come from the loader's own waits.
    tasks::Task<void> Done(const std::string& what) {
        sent.push_back(what + "@" + std::to_string(NowMs()));
        return tasks::CompletedTask();
    }
};

// Adds to the idle service only a count of leave calls, which shows whether confirming an error
// left the match.
class CountingMatchmaking : public testing::IdleMatchmakingService {
public:
    int leaves = 0;
    tasks::Task<void> LeaveMatchAsync() override {
        ++leaves;
        return tasks::CompletedTask();
    }
};

// The loader and battle service are real here, and everything around them is a double. Bus events
// and match service calls share the `events` journal, which Names() reads for order and At() for
// times.
class BattleLoaderTest : public testing::WorldTest, public BattleDoubles {
protected:
    BattleLoaderTest() {
        RegisterDoubles();
        match = std::make_shared<RecordingMatchService>(events);
        services::RegisterService<IMatchService>(match);
        battle = BattleSystem::Provide();
        services::RegisterService<IBattleService>(battle);
        // The loader comes last, when the doubles, the match service and the battle service are
        // already registered.
        loader = BattleLoaderSystem::Provide();
        // The listeners copy this lambda, because it is local to the constructor and they are
        // called after the constructor has returned.
        const auto note = [this](const std::string& what) {
            events.push_back(what + "@" + std::to_string(NowMs()));
        };
        listeners.Add<StartBattleLoadingScreenAnimationEvent>(
            [note](const StartBattleLoadingScreenAnimationEvent&) { note("StartAnimation"); });
        listeners.Add<LoadingBattleTextEvent>(
            [note](const LoadingBattleTextEvent& e) { note(e.ChangeText.Str()); });
        // Stores the number of cards of both sides together, so three against three is recorded as
        // 6.
        listeners.Add<SetupBattleHudEvent>([this, note](const SetupBattleHudEvent& e) {
            hud.push_back(e.SelfMonsterCards.size() + e.EnemyMonsterCards.size());
            note("Hud");
        });
        listeners.Add<SetupBattleEnvironmentEvent>([note](const SetupBattleEnvironmentEvent& e) {
            note("Environment(" + std::to_string(e.BackgroundIndex) + "," +
                 std::to_string(e.BattleSoundIndex) + ")");
        });
        // The whole event is kept, because the photos and records it carries are checked after the
        // load.
        listeners.Add<SetupBattleLoadingUIEvent>([this, note](const SetupBattleLoadingUIEvent& e) {
            handedOver = e;
            note("LoadingUI");
        });
        listeners.Add<FinishedLoadingUIScreenEvent>(
            [note](const FinishedLoadingUIScreenEvent&) { note("FinishedLoadingUIScreen"); });
        listeners.Add<FinishedBattleLoadingEvent>(
            [note](const FinishedBattleLoadingEvent&) { note("FinishedBattleLoading"); });
        listeners.Add<FinishedLoadingEvent>(
            [note](const FinishedLoadingEvent&) { note("FinishedLoading"); });
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e); });
    }
    ~BattleLoaderTest() override {
        // The callbacks write to members declared after `listeners`, which are destroyed before
        // it, so they are removed first.
        listeners.RemoveAll();
        loader->Dispose();
        battle->Dispose();
    }

    // The events without their times, and the time of the first one named `what`.
    Journal Names() const {
        Journal names;
        for (const auto& line : events)
            names.push_back(line.substr(0, line.rfind('@')));
        // The cut is made at the last '@', which leaves names such as "Environment(2,1)" whole.
        return names;
    }
    // Gives the time in milliseconds, or -1 when the event did not occur. The full name is
    // compared, so "FinishedLoading" does not match "FinishedLoadingUIScreen@9000".
    int At(const std::string& what) const {
        for (const auto& line : events)
            if (line.substr(0, line.rfind('@')) == what)
                return std::stoi(line.substr(line.rfind('@') + 1));
        return -1;
    }

    std::shared_ptr<RecordingMatchService> match;
    std::shared_ptr<BattleSystem> battle;
    std::shared_ptr<BattleLoaderSystem> loader;
    services::ListenerSet listeners;
    Journal events;
    std::vector<std::size_t> hud;
    // Stays empty until the loader hands the sides over, so a test checks it before reading.
    std::optional<SetupBattleLoadingUIEvent> handedOver;
    std::vector<ResponseErrorEvent> errors;
};

TEST_F(BattleLoaderTest, AFirstLoadRunsItsStepsInOrderAndHoldsBeforeItReportsTheEnd) {
    const int start = NowMs();
    bus().Invoke(LoadingInfoEvent(testing::Loading({"s1", "s2", "s3"}, {"e1", "e2", "e3"})));
    // 160 + 60 = 220 frames of 50 ms are 11 s, enough for the 2 s animation wait, the 7 s hold and
    // the start animations 1 s later.
    Step(8000 / 50 + 60, kBattleFrame);

    EXPECT_EQ(Names(), (Journal{"StartAnimation", "Preparing Monsters for Battle...",
                                "Loading Battle Arena...", "Monsters are ready to Fight...", "Hud",
                                "Environment(2,1)", "Heading to Battle Arena...", "LoadingUI",
                                "FinishedLoadingUIScreen", "FinishedBattleLoading"}))
        << "the match service, not the loader, sends LoadingReady and PlayerIsDone";
    // No report of a finished animation is raised in this test, so the wait runs into its limit;
    // the window below 2100 ms allows for the frame step.
    EXPECT_GE(At("Preparing Monsters for Battle...") - At("StartAnimation"), 2000)
        << "without the loading screen's report the wait ends after 2 s";
    EXPECT_LT(At("Preparing Monsters for Battle...") - At("StartAnimation"), 2100);
    // Both times fall on the virtual clock, so the hold can be checked exactly.
    EXPECT_EQ(At("FinishedBattleLoading") - At("LoadingUI"), 7000);
    EXPECT_GT(At("StartAnimation"), start) << "one frame passes first";

    // Photos: one photo monster dressed as own 1, 2, 3, then enemy 1, 2, 3; 1024 x 512 each.
    EXPECT_EQ(roster->picture->dressedAs,
              (std::vector<std::string>{"s1", "s2", "s3", "e1", "e2", "e3"}));
    EXPECT_TRUE(roster->removedPicture);
    ASSERT_TRUE(handedOver);
    const auto& sides = handedOver->BattleMonsters;
    ASSERT_EQ(sides.SelfMonsters->size(), 3u);
    // Both sides go through the same checks; a photo missing for one monster stops the test before
    // its size is read.
    for (const auto* side : {&*sides.SelfMonsters, &*sides.EnemyMonsters})
        for (const auto& entry : *side) {
            ASSERT_TRUE(entry.MonsterPhoto) << entry.Monster->Id();
            EXPECT_EQ(entry.MonsterPhoto->rect().width, 1024);
            EXPECT_EQ(entry.MonsterPhoto->rect().height, 512);
            EXPECT_EQ(entry.MonsterPhoto->texture()->width(), 1024);
            EXPECT_EQ(entry.MonsterPhoto->pivot().x, 0);
            EXPECT_EQ(entry.MonsterPhoto->pivot().y, 0);
        }
    // The records keep the order of the message, so the third enemy record belongs to e3.
    EXPECT_EQ(sides.EnemyMonsterDbo->at(2).NftId, "e3");
    EXPECT_EQ(handedOver->SelfUserBattleInfo.Nickname, "Player");
    EXPECT_EQ(handedOver->SelfUserBattleInfo.Monsters.size(), 3u);
    // One entry of 6 means a single HUD event with the cards of all six monsters, not one event
    // per side.
    EXPECT_EQ(hud, (std::vector<std::size_t>{6}));
    EXPECT_EQ(vfx->instantiated, 1);
    EXPECT_EQ(abilities->preparedSpecs.size(), 1u);
    EXPECT_EQ(battle->BattleMonsters().SelfMonsters->size(), 3u) << "the battle keeps the sides";

    // The start-of-battle animations 1000 ms after the end of loading, enemies first.
    for (const auto& monster : roster->spawned)
        EXPECT_EQ(monster->Requested(), std::deque<AnimActionType>{AnimActionType::StartBattle})
            << monster->Id();
}

TEST_F(BattleLoaderTest, TheStartAnimationsComeASecondAfterTheEndOfLoading) {
    // Raised before the load begins, so this also checks that the loader remembers an early
    // report.
    bus().Invoke(FinishedBattleLoadingScreenAnimationEvent(""));
    bus().Invoke(LoadingInfoEvent(testing::Loading({"s1"}, {"e1"})));
    // Stops as soon as the end of loading is seen, so the steps below are counted from that
    // moment.
    ASSERT_TRUE(RunUntil([&] { return At("FinishedBattleLoading") >= 0; }, 400, kBattleFrame));
    EXPECT_LT(At("Preparing Monsters for Battle...") - At("StartAnimation"), 100)
        << "an animation that already finished is not waited for";
    Step(19, kBattleFrame);
    EXPECT_TRUE(roster->spawned[0]->Requested().empty()) << "950 ms: not yet";
    // The twentieth frame of 50 ms reaches 1000 ms, the moment at which both monsters are asked
    // for their animation.
    Step(1, kBattleFrame);
    for (const auto& monster : roster->spawned)
        EXPECT_EQ(monster->Requested().size(), 1u) << monster->Id();
}

// Unlike in a first load, the loader itself sends PlayerIsDone here and raises
// FinishedLoadingEvent directly.
TEST_F(BattleLoaderTest, ARejoinSendsOnlyPlayerIsDoneAndFinishesWithoutTheHold) {
    ReconnectMatchMessage message;
    const auto loading = testing::Loading({"s1", "s2"}, {"e1", "e2"});
    message.SelfUserBattleInfo = loading.SelfUserBattleInfo;
    message.EnemyUserBattleInfo = loading.EnemyUserBattleInfo;
    message.BackgroundIndex = 1;
    bus().Invoke(ReconnectMatchEvent(message));
    // 60 + 20 = 80 frames are 4 s, less than the 7 s hold of a first load, so finishing in this
    // time shows that the hold was skipped.
    Step(3000 / 50 + 20, kBattleFrame);
    const Journal names = Names();
    // Without three entries the iterator end() - 3 below would be out of range.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ((Journal{names.end() - 3, names.end()}),
              (Journal{"LoadingUI", "PlayerIsDone", "FinishedLoading"}));
    for (const auto& missing :
         {"FinishedLoadingUIScreen", "FinishedBattleLoading", "LoadingRequest"})
        EXPECT_EQ(At(missing), -1) << missing;
    // The preparation still happens once, but with an empty list.
    EXPECT_EQ(abilities->preparedSpecs.at(0).size(), 0u) << "a rejoin has no effect specs";
    // Three seconds go well past the 1 s after which a first load would start the animations.
    StepSeconds(3);
    for (const auto& monster : roster->spawned)
        EXPECT_TRUE(monster->Requested().empty()) << "no start-of-battle animation on a rejoin";
}

TEST_F(BattleLoaderTest, AMessageWithoutASideAsksAgainAndSpawnsNothing) {
    bus().Invoke(LoadingInfoEvent(testing::Loading({"s1"}, {}, /*withEnemy=*/false)));
    // 60 frames are 3 s, longer than the 2 s animation wait, so a load that had merely been
    // delayed would show up.
    Step(60, kBattleFrame);
    // The list has no StartAnimation, so the missing side is noticed before the loading screen is
    // touched.
    EXPECT_EQ(Names(), Journal{"LoadingRequest"});
    EXPECT_TRUE(roster->spawned.empty());
}

TEST_F(BattleLoaderTest, AFailedRunIsReportedAndItsConfirmationLeavesTheMatch) {
    auto matchmaking = std::make_shared<CountingMatchmaking>();
    services::RegisterService<IMatchmakingService>(matchmaking);
    services::ClearServiceIfMine<IVfxControllerService>(vfx.get());  // the effects cannot be set up
    // The old loader has to go first: with two loaders listening, the message below would be
    // handled twice and the single error expected would not hold.
    loader->Dispose();
    loader = BattleLoaderSystem::Provide();

    // Reports the animation as finished, so the run reaches the failing step without the 2 s wait.
    bus().Invoke(FinishedBattleLoadingScreenAnimationEvent(""));
    bus().Invoke(LoadingInfoEvent(testing::Loading({"s1"}, {"e1"})));
    Step(200, kBattleFrame);
    EXPECT_EQ(At("FinishedBattleLoading"), -1);
    // Exactly one error is required before its text and callback are read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ErrorMessage, std::string(BattleLoaderSystem::LoadingFailedMessage));
    ASSERT_TRUE(errors[0].ErrorCallback);
    errors[0].ErrorCallback();
    // Leaving is checked a few frames after the confirmation, which gives the task time to run.
    Step(5, kBattleFrame);
    EXPECT_EQ(matchmaking->leaves, 1) << "confirming the error leaves the match";
}

TEST_F(BattleLoaderTest, DisposalReleasesTheLockAndTheSlot) {
    // The fixture leaves this slot empty, so the test fills it to see it released.
    services::RegisterService<IBattleLoaderService>(loader);
    // The lock is held from the moment the loader is provided, before a loading message has
    // arrived.
    EXPECT_TRUE(bus().IsLocked<FinishedBattleLoadingEvent>());
    // This one event disposes both services. The fixture's destructor then disposes them again, so
    // a second Dispose has to be harmless.
    bus().Invoke(AfterLeaveMatchEvent{});
    EXPECT_TRUE(loader->IsDisposed());
    EXPECT_FALSE(bus().IsLocked<FinishedBattleLoadingEvent>());
    EXPECT_FALSE(services::GetService<IBattleLoaderService>());
    EXPECT_TRUE(battle->IsDisposed()) << "the battle service ends with the match too";
}

}  // namespace
}  // namespace gorvane
