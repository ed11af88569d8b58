/*
 * Drives the confirmation, error, message and corner popovers, and the button that guards an
 * action with a confirmation. Requests enter through the popover service or as bus events; a test
 * then waits for the screen to become active, reads its texts, closes it by click or by time, and
 * counts what was reported. The rule behind most checks is that a popover reports its outcome
 * once, even when more presses or a running timer follow. Time is stepped through the engine, so
 * the two and three second limits are measured in engine time. The second fixture builds guard
 * buttons, whose press opens a confirmation and whose answer comes back through OnConfirm.
 */
#include "tests/UI/Popovers/PopoverFixture.h"

#include "Backend/Events/PopoverEvents.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"
#include "UI/Popovers/PopoverEvents.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

class MessagePopoversTest : public testing::PopoverTest {
protected:
    // Counts the close-self requests a popover raises.
    int CountCloses(const std::shared_ptr<UIScreen>& screen) {
        // The listener and the closes list share ownership of the counter, so a close request that
        // arrives after the screen is destroyed still has a valid int to raise.
        auto count = std::make_shared<int>(0);
        gorvane::testing::KeepForTest(
            screen->OnCloseSelf().Add([count](const std::shared_ptr<IUIScreen>&) { ++*count; }));
        closes.push_back(count);
        // Returns the position in closes and not a reference, because a later call may reallocate
        // the vector; the first call returns 0.
        return static_cast<int>(closes.size()) - 1;
    }
    std::vector<std::shared_ptr<int>> closes;
};

TEST_F(MessagePopoversTest, EmptyTitleAndButtonTextShowTheDefaultsAndCloseAnswersNoOnce) {
    std::vector<bool> answers;
    popovers->OpenConfirmationPopover(
        "Really?", [&](bool a) { answers.push_back(a); }, "", "");
    auto popover = WaitFor<ConfirmationPopoverScreen>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_titleText), "CONFIRMATION");
    EXPECT_EQ(Text(popover->_yesText), "CONFIRM");
    EXPECT_EQ(Text(popover->_messageText), "Really?");

    // Closing by the X counts as an answer of no, so the caller's callback hears false and is not
    // left waiting.
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/CloseButton"));
    EXPECT_EQ(answers, std::vector<bool>{false});
    // The buttons are pressed through the held pointers because the popover is already destroyed
    // and no longer there to be clicked by path. Neither late press may add a second answer.
    popover->_yesButton->Press();
    popover->_noButton->Press();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "one answer at most";
    EXPECT_TRUE(popover->IsDestroyed());
    EXPECT_EQ(audio->SourceOf("CommonButtonClick")->playCount(), 1)
        << "close plays the common click";
}

TEST_F(MessagePopoversTest, YesPlaysTheConfirmClickAndAnswersTrue) {
    std::vector<bool> answers;
    // The button text comes before the title in this call: "BUY" lands on the yes button and
    // "SHOP" in the heading.
    popovers->OpenConfirmationPopover(
        "Buy?", [&](bool a) { answers.push_back(a); }, "BUY", "SHOP");
    auto popover = WaitFor<ConfirmationPopoverScreen>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_titleText), "SHOP");
    EXPECT_EQ(Text(popover->_yesText), "BUY");
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/YesButton"));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(audio->SourceOf("ConfirmButtonClick")->isPlaying());
}

TEST_F(MessagePopoversTest, AnErrorPopoverRunsItsCallbackHoweverItCloses) {
    // All three ways out run the callback, not just the try-again button, so a caller may rely on
    // it to carry on after the error.
    for (const char* way : {"ErrorPopover/Panel/CloseButton", "ErrorPopover/Background",
                            "ErrorPopover/Panel/TryAgainButton"}) {
        int runs = 0;
        popovers->OpenErrorPopover("failed", [&] { ++runs; });
        auto popover = WaitFor<ErrorPopoverScreen>();
        ASSERT_TRUE(popover) << way;
        ASSERT_TRUE(Click(std::string("ErrorPopover:") + way));
        EXPECT_EQ(runs, 1) << way;
        // Both a direct close and a press on the old button come after the callback has run, and
        // the count has to stay at 1.
        popover->CloseSelf();
        popover->_closeButton->Press();
        EXPECT_EQ(runs, 1) << "a closed popover does nothing more: " << way;
    }

    // An empty callback hides try-again. The backdrop still closes the popover, and closing must
    // check the function first, as calling an empty std::function throws.
    popovers->OpenErrorPopover("no retry", {});
    auto plain = WaitFor<ErrorPopoverScreen>();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->_tryAgainButton->gameObject()->activeSelf());
    ASSERT_TRUE(Click("ErrorPopover:ErrorPopover/Background"));
    EXPECT_TRUE(plain->IsDestroyed());
}

TEST_F(MessagePopoversTest, ARetryThatFailsAtOnceShowsItsErrorInANewPopover) {
    int retries = 0;
    std::function<void()> retry = [&] {
        ++retries;
        // This error is raised from inside the first popover's own callback. The service must
        // already count that popover as gone by then, or the new error would merely update a
        // popover that is closing and would not be seen.
        bus().Invoke(ResponseErrorEvent{json::Text("failed again"), true, {}});
    };
    popovers->OpenErrorPopover("failed", retry);
    ASSERT_TRUE(WaitFor<ErrorPopoverScreen>());
    ASSERT_TRUE(Click("ErrorPopover:ErrorPopover/Panel/TryAgainButton"));
    EXPECT_EQ(retries, 1);
    auto next = WaitFor<ErrorPopoverScreen>();
    ASSERT_TRUE(next);
    EXPECT_EQ(Text(next->_messageText), "failed again");
}

TEST_F(MessagePopoversTest, AMessagePopoverClosesItselfThreeSecondsAfterItsSetup) {
    bus().Invoke(SimplePopoverEvent{json::Text("first")});
    auto popover = WaitFor<SimplePopoverScreen>();
    ASSERT_TRUE(popover);
    // Taken when the popover becomes active, which may be a few frames away from its setup; the
    // 0.1 tolerance below covers that gap.
    const double openedAt = engine().time().time;
    const int closed = CountCloses(popover);
    StepSeconds(1);
    // This raises the relay event directly, so the open popover changes its text and no second one
    // is opened. It arrives one second in, and the close is still expected at 3 seconds, not at 4.
    bus().Invoke(OpenSimplePopoverEvent{"second"});
    EXPECT_EQ(Text(popover->_messageText), "second");
    ASSERT_TRUE(RunUntil([&] { return popover->IsDestroyed(); }, 400));
    EXPECT_NEAR(engine().time().time - openedAt, 3.0, 0.1)
        << "the second relay does not extend the time";
    EXPECT_EQ(*closes[closed], 1);
    EXPECT_EQ(ui->ActiveScreen(), home);
}

TEST_F(MessagePopoversTest, AMessagePopoverClosedByTheBackdropEndsItsTimerQuietly) {
    bus().Invoke(SimplePopoverEvent{json::Text("hi")});
    auto popover = WaitFor<SimplePopoverScreen>();
    ASSERT_TRUE(popover);
    const int closed = CountCloses(popover);
    ASSERT_TRUE(Click("SimplePopover:SimplePopover/Fade"));
    // Four seconds run past the three-second timer. The count of 1 shows that the timer did not
    // ask for a second close after the backdrop had already closed the popover.
    StepSeconds(4);
    EXPECT_EQ(*closes[closed], 1);
}

TEST_F(MessagePopoversTest, ACornerNoticeClosesAtATapOrAfterTwoSecondsOnce) {
    bus().Invoke(CornerPopoverEvent{json::Text("Friend request sent"), true});
    auto corner = WaitFor<CornerPopoverScreen>();
    ASSERT_TRUE(corner);
    EXPECT_TRUE(corner->_popupContainer->activeSelf());
    // The event's flag is true here, and the mission mark stays off all the same.
    EXPECT_FALSE(corner->_mission->activeSelf());
    EXPECT_EQ(Text(corner->_messageText), "Friend request sent");
    EXPECT_EQ(testing::ShownVisibility(*home), VisibilityState::Interactable)
        << "the screen below keeps taking input";
    const int tapped = CountCloses(corner);
    ASSERT_TRUE(Click("CornerPopover:CornerPopover/Container"));
    // Steps beyond the two-second limit after the tap, so a timer that kept running would show up
    // as a second close.
    StepSeconds(2.5);
    EXPECT_EQ(*closes[tapped], 1);

    bus().Invoke(CornerPopoverEvent{json::Text("Saved"), false});
    auto timed = WaitFor<CornerPopoverScreen>();
    ASSERT_TRUE(timed);
    const double openedAt = engine().time().time;
    ASSERT_TRUE(RunUntil([&] { return timed->IsDestroyed(); }, 300));
    EXPECT_NEAR(engine().time().time - openedAt, 2.0, 0.1);
    // The service drops its reference when the notice closes by time, not only when it is tapped.
    EXPECT_EQ(popovers->CornerPopoverScreen(), nullptr);
}

// ---- confirmation button -----------------------------------------------------

class ConfirmationButtonTest : public testing::PopoverTest {
protected:
    // The guard gets its button and type before EndBuild, so both are set when its build finishes.
    // The button shares the guard's object.
    std::shared_ptr<ConfirmationPopoverButton> MakeButton(ConfirmationType type) {
        auto object = engine::GameObject::Create("Guarded");
        engine().BeginBuild(engine().scenes().activeScene());
        auto button = object->AddComponent<ui::Button>();
        auto guard = object->AddComponent<ConfirmationPopoverButton>();
        guard->_button = button;
        guard->_type = type;
        engine().EndBuild();
        return guard;
    }
};

TEST_F(ConfirmationButtonTest, EachTypeAsksItsQuestion) {
    struct Case {
        ConfirmationType type;
        const char* message;
        const char* title;
    };
    // The last row casts 9, which matches none of the named types above it, and expects empty
    // texts instead of a failure.
    const Case cases[] = {
        {ConfirmationType::UseItem, "Are you sure you want to use this item?", "USE ITEM"},
        {ConfirmationType::Buy, "Are you sure you want to buy a new level?", "BUY ITEM"},
        {ConfirmationType::ChangeAttributes,
         "Are you sure you want to set these attributes this way?", "CHANGE ATTRIBUTES"},
        {ConfirmationType::LeaveMatch,
         "Are you sure you want to quit?\n You will lose all XP and mission progress from this "
         "battle.",
         "QUIT BATTLE"},
        {ConfirmationType::Reconnect, "Do you want reconnect the match?", "RECONNECT TO BATTLE"},
        {static_cast<ConfirmationType>(9), "", ""},
    };
    for (const Case& c : cases) {
        auto guard = MakeButton(c.type);
        EXPECT_EQ(guard->Message(), c.message);
        EXPECT_EQ(guard->Tittle(), c.title);
    }
    // The empty title and button text of the unknown type fall back to the popover's defaults. The
    // message has no default and stays empty.
    auto odd = MakeButton(static_cast<ConfirmationType>(9));
    odd->_button->Press();
    auto popover = WaitFor<ConfirmationPopoverScreen>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_messageText), "");
    EXPECT_EQ(Text(popover->_titleText), "CONFIRMATION");
    EXPECT_EQ(Text(popover->_yesText), "CONFIRM");
}

TEST_F(ConfirmationButtonTest, TheAnswerReachesTheSubscribers) {
    auto guard = MakeButton(ConfirmationType::Buy);
    std::vector<bool> answers;
    gorvane::testing::KeepForTest(guard->OnConfirm.Add([&](bool a) { answers.push_back(a); }));
    guard->_button->Press();
    ASSERT_TRUE(WaitFor<ConfirmationPopoverScreen>());
    // Counted before yes is clicked, because yes plays the same sound and would blur whose click
    // was heard.
    EXPECT_EQ(audio->SourceOf("ConfirmButtonClick")->playCount(), 1);
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/YesButton"));
    EXPECT_EQ(answers, std::vector<bool>{true});

    guard->SetInteractable(false);
    EXPECT_FALSE(guard->_button->Press());
}

TEST_F(ConfirmationButtonTest, LeaveMatchIgnoresClicksForASecondOtherTypesDoNot) {
    auto leave = MakeButton(ConfirmationType::LeaveMatch);
    leave->_button->Press();
    Step(1);
    // The second press comes one frame after the first, well inside the lock. The ten frames that
    // follow give a wrongly accepted press time to open its screen before the count.
    leave->_button->Press();
    Step(10);
    EXPECT_EQ(Open<ConfirmationPopoverScreen>().size(), 1u);
    EXPECT_TRUE(leave->buttonDelay);
    StepSeconds(1);
    EXPECT_FALSE(leave->buttonDelay);
    // The first confirmation is closed so that the one WaitFor finds is really new.
    popovers->ConfirmationPopoverScreen()->CloseSelf();
    leave->_button->Press();
    EXPECT_TRUE(WaitFor<ConfirmationPopoverScreen>()) << "a click after 1000 ms opens another";

    auto buy = MakeButton(ConfirmationType::Buy);
    int opened = 0;
    // A confirmation is still open at this point, so the test counts relay events and not screens:
    // each press sends its own request.
    bus().Keep(bus().Connect<OpenConfirmationPopoverEvent>(
        [&](const OpenConfirmationPopoverEvent&) { ++opened; }));
    buy->_button->Press();
    buy->_button->Press();
    Step(10);
    EXPECT_EQ(opened, 2) << "other types ask at every click";
}

}  // namespace
}  // namespace gorvane
