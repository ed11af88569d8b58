/*
 * Checks how the popover service turns bus events and direct calls into screens, and which
 * requests it refuses. A request opens a screen through the screen manager, and a relay event then
 * hands the content to the open popover of that kind. Errors pass a gate, read through
 * HasToOpenErrorPopover, that closes when one is requested and must open again however the popover
 * ends or fails to open. The tests also cover the references the service keeps to its open
 * popovers, the closing of the item popover after a yes, the rejoin after a restart, and the
 * cleanup when the service is destroyed. Since opening takes frames, a test steps or waits before
 * it looks at a screen.
 */
#include "tests/UI/Popovers/PopoverFixture.h"

#include <thread>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IMatchmakingService.h"
#include "UI/Popovers/PopoverEvents.h"
#include "tests/Support/IdleMatchmakingService.h"

namespace gorvane {
namespace {

using testing::ItemScreen;
using testing::ShownVisibility;
using testing::TestScreen;
using V = VisibilityState;

// The helpers go through the bus, as callers elsewhere in the program may, and not through the
// service's methods. An empty retry stands for an error that cannot be retried.
class PopoverSystemTest : public testing::PopoverTest {
protected:
    void RaiseError(std::string message, std::function<void()> retry = {}, bool online = true) {
        bus().Invoke(ResponseErrorEvent{json::Text(std::move(message)), online, std::move(retry)});
    }
    void Confirm(std::string message, std::function<void(bool)> answer,
                 ConfirmationPopover button = ConfirmationPopover::CONFIRM,
                 std::string title = {}) {
        bus().Invoke(ConfirmationEvent(json::Text(std::move(message)), std::move(answer), button,
                                       json::Text(std::move(title))));
    }
    // Waits until an error popover is the active screen. If one is already active it may be
    // returned at once, with its old or its new text.
    std::shared_ptr<ErrorPopoverScreen> ShowError(std::string message,
                                                  std::function<void()> retry = {}) {
        RaiseError(std::move(message), std::move(retry));
        return WaitFor<ErrorPopoverScreen>();
    }
};

TEST_F(PopoverSystemTest, AnErrorShowsOverTheCurrentScreenAndClosingRunsTheRetry) {
    // Both sides are compared as IPopoverService pointers, because the interface part of a
    // component with several bases can sit at a different address than the component itself.
    EXPECT_EQ(locator().Get<IPopoverService>().get(),
              static_cast<IPopoverService*>(popovers.get()));
    int retries = 0;
    RaiseError("Server said no", [&] { ++retries; });
    auto error = WaitFor<ErrorPopoverScreen>();
    ASSERT_TRUE(error);
    EXPECT_EQ(Text(error->_messageText), "Server said no");
    EXPECT_TRUE(error->_tryAgainButton->gameObject()->activeSelf());
    EXPECT_EQ(ShownVisibility(*home), V::Visible) << "the screen below is shown but takes no input";
    EXPECT_EQ(ShownVisibility(*error), V::Interactable);
    EXPECT_EQ(popovers->ErrorPopoverScreen(), error);
    // The gate is shut while the error is shown; this is what turns a further error into an update
    // instead of a second screen.
    EXPECT_FALSE(popovers->HasToOpenErrorPopover());

    ASSERT_TRUE(Click("ErrorPopover:ErrorPopover/Panel/TryAgainButton"));
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(error->IsDestroyed());
    // Closing has to clear the reference and open the gate together. If the gate stayed shut, the
    // next error would have no popover to update and would be lost.
    EXPECT_EQ(popovers->ErrorPopoverScreen(), nullptr);
    EXPECT_TRUE(popovers->HasToOpenErrorPopover());
    EXPECT_EQ(ui->ActiveScreen(), home);
    EXPECT_EQ(ShownVisibility(*home), V::Interactable);

    auto next = ShowError("Again");
    ASSERT_TRUE(next) << "the next error opens a new popover";
    EXPECT_EQ(Text(next->_messageText), "Again");
    EXPECT_FALSE(next->_tryAgainButton->gameObject()->activeSelf())
        << "no retry: no try-again button";
}

TEST_F(PopoverSystemTest, OfflineErrorsAskToCheckTheConnection) {
    // With the online flag false the given message is dropped and the connection hint is shown in
    // its place.
    RaiseError("Timeout after 30 s", {}, false);
    auto error = WaitFor<ErrorPopoverScreen>();
    ASSERT_TRUE(error);
    EXPECT_EQ(Text(error->_messageText), "Check your internet connection!");
}

TEST_F(PopoverSystemTest, ASecondErrorWhileTheFirstOpensIsLostAndOneWhileShownUpdatesIt) {
    int first = 0, second = 0, third = 0;
    RaiseError("first", [&] { ++first; });
    // Raised before a frame has run: the first request already holds the gate, but its screen is
    // not there to hear the relay. The second error therefore neither opens nor updates a popover,
    // and its retry is lost with it.
    RaiseError("second", [&] { ++second; });
    auto error = WaitFor<ErrorPopoverScreen>();
    Step(5);
    ASSERT_EQ(Open<ErrorPopoverScreen>().size(), 1u);
    EXPECT_EQ(Text(error->_messageText), "first") << "the second relay found no popover yet";

    // The first popover is now open, so this relay finds it and replaces both its text and its
    // callback.
    RaiseError("third", [&] { ++third; });
    Step(5);
    EXPECT_EQ(Open<ErrorPopoverScreen>().size(), 1u) << "no second popover while one is shown";
    EXPECT_EQ(Text(error->_messageText), "third");
    ASSERT_TRUE(Click("ErrorPopover:ErrorPopover/Panel/CloseButton"));
    // The sum of 1 shows that neither the lost callback nor the replaced one ran along with the
    // third.
    EXPECT_EQ(first + second + third, 1);
    EXPECT_EQ(third, 1) << "the shown popover took the new callback";

    // The third error was closed, so the fourth opens a new popover. The fifth arrives after that
    // one is shown and updates it, which is why exactly one is expected below.
    RaiseError("fourth");
    Step(5);
    RaiseError("fifth");
    Step(5);
    EXPECT_FALSE(Only<ErrorPopoverScreen>()->_tryAgainButton->gameObject()->activeSelf())
        << "the update without a callback hides try-again";
}

TEST_F(PopoverSystemTest, WhileAnErrorIsOpenOtherKindsAreRefusedButItemsOpen) {
    int answers = 0;
    ShowError("boom");
    Confirm("Sure?", [&](bool) { ++answers; });
    bus().Invoke(SimplePopoverEvent{json::Text("hello")});
    bus().Invoke(CornerPopoverEvent{json::Text("corner"), false});
    // Item popovers are not held back by an open error, unlike the three requests before this one.
    popovers->OpenItemPopover("potion");
    Step(10);
    EXPECT_TRUE(Open<ConfirmationPopoverScreen>().empty());
    EXPECT_TRUE(Open<SimplePopoverScreen>().empty());
    EXPECT_TRUE(Open<CornerPopoverScreen>().empty());
    EXPECT_EQ(Open<ItemScreen>().size(), 1u);
    EXPECT_EQ(answers, 0) << "a refused confirmation's callback is never called";
    EXPECT_TRUE(popovers->ItemPopoverScreen());
}

TEST_F(PopoverSystemTest, ARefusedRequestsRelayReachesTheOpenPopoverOfItsKind) {
    std::vector<std::string> answers;
    Confirm("first question",
            [&](bool a) { answers.push_back(std::string("first:") + (a ? "yes" : "no")); });
    auto confirmation = WaitFor<ConfirmationPopoverScreen>();
    ASSERT_TRUE(confirmation);
    // The error lies on top of the open confirmation, so the next confirmation request is refused
    // a screen of its own.
    ShowError("boom");
    // Although no screen opens for it, the relay still goes out. The confirmation underneath takes
    // over everything it carries: message, title, button text and callback.
    Confirm(
        "second question",
        [&](bool a) { answers.push_back(std::string("second:") + (a ? "yes" : "no")); },
        ConfirmationPopover::SELECT, "PICK");
    Step(5);
    EXPECT_EQ(Open<ConfirmationPopoverScreen>().size(), 1u);
    EXPECT_EQ(Text(confirmation->_messageText), "second question");
    EXPECT_EQ(Text(confirmation->_titleText), "PICK");
    EXPECT_EQ(Text(confirmation->_yesText), "SELECT");

    // The error has to be closed first, since a screen below an error popover is shown but takes
    // no input.
    ASSERT_TRUE(Click("ErrorPopover:ErrorPopover/Panel/CloseButton"));
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/YesButton"));
    EXPECT_EQ(answers, (std::vector<std::string>{"second:yes"}))
        << "the earlier callback is never called";

    // A corner notice while another is open: the open one shows the new text.
    bus().Invoke(CornerPopoverEvent{json::Text("one"), true});
    auto corner = WaitFor<CornerPopoverScreen>();
    ASSERT_TRUE(corner);
    // The second notice brings no second screen; its text goes to the one already open.
    bus().Invoke(CornerPopoverEvent{json::Text("two"), false});
    Step(5);
    EXPECT_EQ(Open<CornerPopoverScreen>().size(), 1u);
    EXPECT_EQ(Text(corner->_messageText), "two");
    EXPECT_FALSE(corner->_mission->activeSelf()) << "the mission mark never shows";
}

TEST_F(PopoverSystemTest, YesToAnyConfirmationClosesTheItemPopoverAfterTheCallersCallback) {
    popovers->OpenItemPopover("potion");
    auto item = WaitFor<ItemScreen>();
    ASSERT_TRUE(item);
    std::vector<std::string> trace;
    bool itemOpenDuringCallback = false;
    // The callback records whether the item popover is still there while it runs, which lets the
    // test tell the caller's callback and the service's own closing apart.
    Confirm("Use it?", [&](bool answer) {
        trace.push_back(answer ? "yes" : "no");
        itemOpenDuringCallback = !item->IsDestroyed();
    });
    ASSERT_TRUE(WaitFor<ConfirmationPopoverScreen>());
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/NoButton"));
    EXPECT_FALSE(item->IsDestroyed()) << "no leaves the item popover open";

    // This time the question comes through the service method instead of the event, and it was not
    // asked by the item popover. A yes closes the item popover all the same.
    popovers->OpenConfirmationPopover("Use it now?", [&](bool answer) {
        trace.push_back(answer ? "yes" : "no");
        itemOpenDuringCallback = !item->IsDestroyed();
    });
    ASSERT_TRUE(WaitFor<ConfirmationPopoverScreen>());
    ASSERT_TRUE(Click("ConfirmationPopover:ConfirmationPopover/Panel/YesButton"));
    EXPECT_EQ(trace, (std::vector<std::string>{"no", "yes"}));
    // The caller hears the answer first and the item popover is closed afterwards, so a callback
    // may still read from the item popover.
    EXPECT_TRUE(itemOpenDuringCallback);
    EXPECT_TRUE(item->IsDestroyed());
    EXPECT_EQ(popovers->ItemPopoverScreen(), nullptr);
}

TEST_F(PopoverSystemTest, TheItemRelayFollowsTheOpenAndTheChooserHasNone) {
    std::vector<std::string> relayed;
    bool screenOpenAtRelay = false;
    bus().Keep(bus().Connect<OpenItemPopoverEvent>([&](const OpenItemPopoverEvent& e) {
        relayed.push_back(e.Id);
        screenOpenAtRelay = popovers->ItemPopoverScreen() != nullptr;
    }));
    popovers->OpenItemPopover("elixir");
    // The relay must not go out during the call itself, because the screen that should hear it
    // does not exist yet.
    EXPECT_TRUE(relayed.empty());
    auto first = WaitFor<ItemScreen>();
    EXPECT_EQ(relayed, (std::vector<std::string>{"elixir"}));
    EXPECT_TRUE(screenOpenAtRelay);

    popovers->OpenSelectItemPopover();
    Step(5);
    // Still one relay: opening the chooser sends none, although it takes over the reference that
    // the item popover held.
    EXPECT_EQ(relayed.size(), 1u);
    EXPECT_NE(popovers->ItemPopoverScreen(), first) << "the reference names the newer popover";
    // On close the service must compare the closing screen with its reference before clearing it.
    // Otherwise the older popover would wipe out the reference to the newer one.
    first->CloseSelf();
    EXPECT_TRUE(popovers->ItemPopoverScreen())
        << "an older popover closing leaves the reference alone";
}

TEST_F(PopoverSystemTest, AMatchJoinClosesTheConfirmationWithoutAnAnswer) {
    int answers = 0;
    Confirm("Leave?", [&](bool) { ++answers; });
    auto confirmation = WaitFor<ConfirmationPopoverScreen>();
    ASSERT_TRUE(confirmation);
    // Joining a match closes the question from outside. It counts as neither yes nor no, so the
    // callback stays silent, unlike a click on the close button.
    bus().Invoke(AfterJoinMatchEvent{});
    EXPECT_TRUE(confirmation->IsDestroyed());
    EXPECT_EQ(popovers->ConfirmationPopoverScreen(), nullptr);
    EXPECT_EQ(answers, 0);
    bus().Invoke(AfterJoinMatchEvent{});  // nothing open: nothing happens
}

TEST_F(PopoverSystemTest, AMessagePopoverMayBeAskedForFromAnotherThread) {
    std::thread worker(
        [bus = &bus()] { bus->Invoke(SimplePopoverEvent{json::Text("from a worker")}); });
    // Joining before the wait means that the request is already handed over when the frames run,
    // and that the worker does not run beside them. The screen itself opens during the frames on
    // the test's thread.
    worker.join();
    auto popover = WaitFor<SimplePopoverScreen>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(Text(popover->_messageText), "from a worker");
}

// Each message popover is a copy of the same scene; every copy is set up and
// closes itself.
TEST_F(PopoverSystemTest, MessagePopoversStack) {
    // Message popovers have no gate, so three requests in a row give three screens.
    for (auto text : {"one", "two", "three"})
        bus().Invoke(SimplePopoverEvent{json::Text(text)});
    Step(10);
    auto open = Open<SimplePopoverScreen>();
    ASSERT_EQ(open.size(), 3u);
    // A relay reaches all message popovers that are open, not just the one it was sent for, so the
    // last text, "three", ends up on each copy.
    for (const auto& popover : open)
        EXPECT_EQ(Text(popover->_messageText), "three");
    // Three popovers and the home screen make 4.
    EXPECT_EQ(ui->HistorySize(), 4);
    // Just past the three-second limit, so each copy must have run its own timer.
    StepSeconds(3.1);
    EXPECT_TRUE(Open<SimplePopoverScreen>().empty()) << "each closes itself";
}

// Records the joins and completes them at once; the rest of the service comes from the idle base
// class.
class RecordingMatchmaking : public testing::IdleMatchmakingService {
public:
    std::vector<std::pair<std::string, bool>> joins;
    tasks::Task<void> JoinMatchAsync(std::string matchId, bool isReconnection) override {
        joins.emplace_back(std::move(matchId), isReconnection);
        return tasks::CompletedTask();
    }
};

TEST_F(PopoverSystemTest, ARestartRejoinsTheMatchAsAReconnection) {
    bus().Invoke(RestartGameEvent{false, json::Text("m-1")});  // no service: nothing
    auto matchmaking = std::make_shared<RecordingMatchmaking>();
    locator().Register<IMatchmakingService>(matchmaking);
    bus().Invoke(RestartGameEvent{true, json::Text("m-2")});
    // One entry, and it is m-2: the earlier restart was dropped and is not replayed once a service
    // is registered. The true beside the id marks the join as a reconnection.
    EXPECT_EQ(matchmaking->joins, (std::vector<std::pair<std::string, bool>>{{"m-2", true}}));
}

TEST_F(PopoverSystemTest, AnErrorPopoverThatFailsToOpenReArmsTheGate) {
    auto descriptor = popovers->_errorPopoverScreenData;
    // Without a descriptor there is nothing to open, yet the request has already passed the gate,
    // so the failure must open it again.
    popovers->_errorPopoverScreenData = nullptr;
    RaiseError("lost?");
    Step(5);
    EXPECT_TRUE(Open<ErrorPopoverScreen>().empty());
    EXPECT_TRUE(popovers->HasToOpenErrorPopover()) << "a popover that never opened holds no gate";

    // A descriptor whose scene holds no screen fails the open.
    engine().scenes().Register("Broken",
                               [](engine::Scene&) { engine::GameObject::Create("Nothing"); });
    popovers->_errorPopoverScreenData = testing::MakeScreenData("Broken");
    RaiseError("still lost?");
    Step(5);
    EXPECT_TRUE(popovers->HasToOpenErrorPopover());

    // With the real descriptor back, an error has to show, which proves that the gate works again
    // after two failed opens and not just that its flag reads true.
    popovers->_errorPopoverScreenData = descriptor;
    ASSERT_TRUE(ShowError("shown")) << "later errors still show";
}

// Another screen's close walk disposes every non-persistent screen of the history, the error
// popover included, without the popover closing itself: the service still hears it.
TEST_F(PopoverSystemTest, AnErrorPopoverRemovedByAnotherScreensCloseReArmsTheGate) {
    auto error = ShowError("first");
    ASSERT_TRUE(error);
    testing::RegisterScreenScene("Next");
    auto next = std::dynamic_pointer_cast<TestScreen>(Await(
        ui->OpenScreenAsync(testing::MakeScreenData("Next"), false, LoadingType::Default, false)));
    ASSERT_TRUE(next);
    // The new screen is closed, not the popover, so none of the error popover's own buttons or
    // close calls take part in its removal.
    next->Close();
    Step(3);
    EXPECT_TRUE(error->IsDestroyed());
    EXPECT_EQ(popovers->ErrorPopoverScreen(), nullptr);
    EXPECT_TRUE(popovers->HasToOpenErrorPopover());

    auto later = ShowError("second");
    ASSERT_TRUE(later) << "a later error shows";
    // The held pointer keeps the old screen object alive, so comparing the two shows that a new
    // popover was opened and the destroyed one not reused.
    EXPECT_NE(later, error);
    EXPECT_EQ(Text(later->_messageText), "second");
}

TEST_F(PopoverSystemTest, WithoutAScreenManagerRequestsAreDroppedAndDisposeLeaves) {
    // The screen manager's component still exists; only its registration is removed, so the
    // service finds none when the requests arrive.
    locator().Clear<IUIService>();
    int relays = 0;
    bus().Keep(
        bus().Connect<OpenSimplePopoverEvent>([&](const OpenSimplePopoverEvent&) { ++relays; }));
    bus().Invoke(SimplePopoverEvent{json::Text("nobody")});
    RaiseError("nobody");
    Step(5);
    EXPECT_EQ(relays, 0) << "no screen manager: no relay either";
    // The error was dropped before a popover could open, so the gate must not stay shut for it.
    EXPECT_TRUE(popovers->HasToOpenErrorPopover());

    engine::GameObject::Destroy(popovers->gameObject());
    EXPECT_EQ(locator().Get<IPopoverService>(), nullptr);
    // Destroying the service's object must also take its listeners off the bus, as one left behind
    // would be called for a destroyed component.
    EXPECT_EQ(bus().ListenerCount<ResponseErrorEvent>(), 0u);
}

}  // namespace
}  // namespace gorvane
