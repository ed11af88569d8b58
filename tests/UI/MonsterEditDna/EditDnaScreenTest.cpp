// The DNA editing screen: the arrows step one monster, a confirmation makes the screen busy
// until the saved monster is back, an item popover targets the shown monster, a changed monster
// is read back (or not) and the busy state ends, the close event records the screen's end and
// closes it, and the screen leaves the locator when it goes.
#include <gtest/gtest.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Tasks/CompletionSource.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/Popovers/PopoverEvents.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"
#include "tests/UI/MonsterEditDna/MonsterScreenDoubles.h"

namespace gorvane {
namespace {

using testing::MonsterRecord;

// A roster whose read-back of a changed monster can fail.
class ReadBackRoster : public testing::RecordRoster {
public:
    // Looked at on each call, so a test can change it between two events. It has no effect while
    // `pendingReset` is set.
    bool failReset = false;
    std::shared_ptr<tasks::CompletionSource<bool>> pendingReset;
    std::vector<std::string> resets;
    // Notes the id before choosing an outcome, so failed and unfinished reads are counted in
    // `resets` too. The records themselves stay as they are.
    tasks::Task<void> UpdateResetDnaMonster(MonsterDbo monster) override {
        resets.push_back(monster.NftId.Str());
        if (pendingReset)
            return WaitFor(pendingReset);
        // The error travels inside the returned task instead of leaving the call as an exception,
        // so the caller meets it where it awaits.
        if (failReset)
            return tasks::Task<void>::FromException(
                std::make_exception_ptr(std::runtime_error("read failed")));
        return tasks::CompletedTask();
    }

private:
    // Turns a `Task<bool>` into a `Task<void>` by awaiting it and dropping the value. The source
    // is taken by value, so the suspended coroutine keeps it alive even if the test replaces
    // `pendingReset`.
    static tasks::Task<void> WaitFor(std::shared_ptr<tasks::CompletionSource<bool>> source) {
        tasks::Task<bool> done = source->GetTask();
        co_await done;
    }
};

class EditDnaScreenTest : public testing::WorldTest {
protected:
    // Content and services are put in place before the scene is built, and `Setup` runs last,
    // because building the scene leaves the set-up to the caller.
    EditDnaScreenTest() {
        content::ContentSystem::Install(
            content::ContentSystem::Create(content::ContentSettings::FromEnvironment()));
        locator().Register<IGlobalDatabaseService>(std::make_shared<testing::DnaCatalogue>());
        RegisterUserData(locator(), database);
        locator().Register<IMonsterPersistence>(roster);
        locator().Register<IAudioService>(audio);
        locator().Register<IIntroDialogueProgressService>(intros);
        locator().Register<IAnalyticsService>(analytics);
        // The two monsters differ in level and attributes, which lets the points text tell them
        // apart: the arrow test expects 10 for the first and 4 for the second.
        roster->records = {MonsterRecord("1", "Cinder", 3, Tier::F2P, {9, 10, 8, 8, 8, 9}),
                           MonsterRecord("2", "Brine", 2, Tier::F2P, {9, 9, 9, 9, 9, 9})};
        // A copy by value, so a later edit of one list leaves the other as it was.
        roster->serverCopy = roster->records;
        screen = testing::BuildEditDnaForTest(engine());
        screen->_monsterArgAudioData = std::make_shared<AudioData>();
        screen->Setup();
        // Gives work started by `Setup` three frames to finish before a test body looks at the
        // screen.
        Step(3);
    }
    // The content system is installed globally, so it is taken out again here. This body runs
    // before the members are destroyed, so `screen` is still held at this point.
    ~EditDnaScreenTest() override { content::ContentSystem::Install(nullptr); }

    // Needs both arrows. A false result therefore proves that at least one is off, not that both
    // are.
    bool ArrowsOn() const {
        return screen->_selectLeftButton->interactable() &&
               screen->_selectRightButton->interactable();
    }
    std::string Shown() const { return screen->Monster() ? screen->Monster()->nftId() : ""; }

    // The member initialisers run before the constructor body, so the doubles exist by the time
    // they are registered. The tests keep the same objects and steer them afterwards.
    std::shared_ptr<testing::MonsterChangesDatabase> database =
        std::make_shared<testing::MonsterChangesDatabase>();
    std::shared_ptr<ReadBackRoster> roster = std::make_shared<ReadBackRoster>();
    std::shared_ptr<testing::QuietAudio> audio = std::make_shared<testing::QuietAudio>();
    std::shared_ptr<testing::CountingIntros> intros = std::make_shared<testing::CountingIntros>();
    std::shared_ptr<testing::EndedScreens> analytics = std::make_shared<testing::EndedScreens>();
    std::shared_ptr<EditDnaScreen> screen;
};

TEST_F(EditDnaScreenTest, EachArrowPressStepsOneMonsterAndWrapsAround) {
    EXPECT_EQ(Shown(), "1");
    EXPECT_EQ(screen->_monsterAttributesHud->Monster()->nftId(), "1");
    // With two records the roster index goes 0 to 1, then (1 + 1) % 2 = 0, then left to (0 + 2 -
    // 1) % 2 = 1 and back to 0, so both directions cross the end of the list.
    const struct {
        bool right;
        const char* shown;
    } presses[] = {{true, "2"}, {true, "1"}, {false, "2"}, {false, "1"}};
    for (const auto& press : presses) {
        (press.right ? screen->_selectRightButton : screen->_selectLeftButton)->onClick.Invoke();
        EXPECT_EQ(Shown(), press.shown);
        EXPECT_EQ(screen->_dnaDetail->_avaliablePointsText->text(),
                  std::string(press.shown) == "1" ? "10" : "4");
    }
    EXPECT_EQ(intros->plays, 0) << "no intro without its data";
}

TEST_F(EditDnaScreenTest, AConfirmationKeepsTheScreenBusyUntilTheSavedMonsterIsBack) {
    screen->_monsterAttributesHud->_attributeControllers[1]->HandleSelectDnaClick();
    Step(3);
    screen->_dnaDetail->_dnaSlider->SetValue(4);
    // The player data service answers later: the screen is busy meanwhile.
    auto answer = std::make_shared<tasks::CompletionSource<IncreaseAttributeResponse>>();
    // Hands out the task of `pending`, which stays open until the test completes it. This override
    // does not add to `increases`.
    struct Slow : testing::MonsterChangesDatabase {
        std::shared_ptr<tasks::CompletionSource<IncreaseAttributeResponse>> pending;
        tasks::Task<IncreaseAttributeResponse> IncreaseAttributeAsync(
            IncreaseAttributePayload) override {
            return pending->GetTask();
        }
    };
    auto slow = std::make_shared<Slow>();
    slow->pending = answer;
    // The fixture's set-up ran with `database`, so the attributes HUD is set up once more after
    // the slow service is registered.
    RegisterUserData(locator(), slow);
    screen->_monsterAttributesHud->Setup();
    screen->_dnaDetail->HandleConfirmDNAButtonClick(true);
    // No frame passes between the click and these checks, so the busy state has to begin inside
    // the click handler itself.
    EXPECT_TRUE(screen->IsBusy());
    EXPECT_FALSE(ArrowsOn());
    EXPECT_EQ(audio->played, 1);

    answer->TrySetResult(IncreaseAttributeResponse{true, nullptr});
    Step(3);
    EXPECT_FALSE(screen->IsBusy());
    EXPECT_TRUE(ArrowsOn());
}

TEST_F(EditDnaScreenTest, AnItemPopoverTargetsTheShownMonsterAtIndexZero) {
    std::vector<std::string> targets;
    services::ListenerSet listeners;
    listeners.Add<MonsterIndexEvent>([&](const MonsterIndexEvent& e) {
        targets.push_back(e.Monster->nftId() + "@" + std::to_string(e.Index));
    });
    // Moves off the first monster so that the target can't be right by default. The roster index
    // is now 1, so "2@0" also shows that the event's index is not the roster position.
    screen->_selectRightButton->onClick.Invoke();
    services::Raise(OpenItemPopoverEvent{});
    EXPECT_EQ(targets, std::vector<std::string>{"2@0"});
}

TEST_F(EditDnaScreenTest, AChangedMonsterIsReadBackAndTheBusyStateEndsEvenWhenTheReadFails) {
    // Both passes use one screen, so the second starts from the state the first left behind. Id
    // "99" is in neither roster list, which is why "1" stays shown.
    for (const bool fail : {false, true}) {
        roster->failReset = fail;
        services::Raise(UpdateMonsterEvent(MonsterRecord("99", "Stranger", 1, Tier::F2P)));
        Step(2);
        EXPECT_FALSE(screen->IsBusy()) << (fail ? "failed read" : "read");
        EXPECT_TRUE(ArrowsOn());
        EXPECT_EQ(Shown(), "1") << "the roster is unchanged";
    }
    EXPECT_EQ(roster->resets, (std::vector<std::string>{"99", "99"}));
}

TEST_F(EditDnaScreenTest, TheCloseEventRecordsTheScreensEndAndItLeavesTheLocator) {
    ASSERT_EQ(services::GetService<IEditDnaScreen>().get(), screen.get());
    bool closed = false;
    gorvane::testing::KeepForTest(
        screen->OnCloseSelf().Add([&](const std::shared_ptr<IUIScreen>&) { closed = true; }));
    screen->_homeButton->OnChangeScene.Invoke();
    EXPECT_TRUE(closed);
    EXPECT_EQ(analytics->ended, std::vector<std::string>{"9 1 HomeButton"});
    // A read-back that ends after the screen went touches nothing.
    roster->pendingReset = std::make_shared<tasks::CompletionSource<bool>>();
    // The pending source is set before this event because the read starts while the event is being
    // raised: the screen is busy on the next line, without a frame in between.
    services::Raise(UpdateMonsterEvent(MonsterRecord("1", "Cinder", 3, Tier::F2P)));
    EXPECT_TRUE(screen->IsBusy());
    screen->Dispose();
    EXPECT_FALSE(services::GetService<IEditDnaScreen>());
    roster->pendingReset->TrySetResult(true);
    Step(2);
    // Still busy is the proof here. A read-back that ends on a live screen clears this flag, so a
    // continuation that touched the disposed screen would have turned it false.
    EXPECT_TRUE(screen->IsBusy());
    EXPECT_EQ(roster->resets.size(), 1u);
}

}  // namespace
}  // namespace gorvane
