/*
 * Exercises a single screen without the system that stacks screens: what each visibility state
 * does to its canvas group and input receiver, how its requests reach listeners, and how it
 * measures time for analytics. Every test starts with a new game object carrying one TestScreen.
 * Frames advance when a test steps the world, which lets it look at the state before and after
 * deferred work and choose how much game time passes. What a screen reports is read back from a
 * recording service that the test puts into the service locator.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Backend/Services/IAnalyticsService.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/UIScreen.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using V = VisibilityState;

// Keeps the reported ends in call order so that a test can compare every argument.
class RecordingAnalytics : public IAnalyticsService {
public:
    struct Ended {
        ScreensRecorded screen;
        ReasonsToEnded reason;
        float seconds;
        std::string detail;
    };
    std::vector<Ended> ended;
    void RecordScreenEnded(ScreensRecorded screen, ReasonsToEnded reason, float seconds,
                           std::string detail) override {
        ended.push_back({screen, reason, seconds, std::move(detail)});
    }
};

class UIScreenTest : public testing::WorldTest {
protected:
    // Must stay declared before the screen: members are initialised in declaration order, and the
    // screen is added to this object.
    std::shared_ptr<engine::GameObject> object = engine::GameObject::Create("Screen");
    std::shared_ptr<testing::TestScreen> screen = testing::AddScreen(*object);
};

TEST_F(UIScreenTest, VisibilitySetsAlphaAndInput) {
    struct Case {
        V state;
        float alpha;
        bool input;
    };
    // Visible differs from Interactable in the input alone: the screen is drawn at full alpha but
    // takes no input, which is the state the other tests call dimmed.
    for (const Case& c :
         {Case{V::Hidden, 0, false}, Case{V::Visible, 1, false}, Case{V::Interactable, 1, true}}) {
        screen->SetVisibility(c.state);
        EXPECT_EQ(screen->CanvasGroup()->alpha(), c.alpha) << ToString(c.state);
        EXPECT_EQ(screen->InputReceiver()->enabled(), c.input) << ToString(c.state);
    }
    screen->SetVisibility(V::Hidden);
    // The value 7 names none of the three states. Starting from Hidden makes a fallback to a shown
    // state noticeable.
    screen->SetVisibility(static_cast<V>(7));
    EXPECT_EQ(testing::ShownVisibility(*screen), V::Hidden) << "an unknown state changes nothing";

    screen->Setup();
    EXPECT_EQ(testing::ShownVisibility(*screen), V::Interactable)
        << "set-up makes the screen interactable";
}

TEST_F(UIScreenTest, VisibilityFromAnotherThreadIsAppliedOnTheMainThread) {
    std::thread worker([screen = screen] { screen->SetVisibility(V::Hidden); });
    // Joining first proves that the call has returned, so the unchanged state below comes from
    // deferring the work and not from a thread that has yet to run.
    worker.join();
    EXPECT_EQ(testing::ShownVisibility(*screen), V::Interactable);
    // One frame is enough for the main thread to pick up the waiting change.
    Step();
    EXPECT_EQ(testing::ShownVisibility(*screen), V::Hidden);
}

TEST_F(UIScreenTest, AScreenWithoutItsCanvasGroupLogsInsteadOfFailingLater) {
    screen->_canvasGroup = nullptr;
    screen->SetVisibility(V::Hidden);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "its canvas group is not set"));
}

TEST_F(UIScreenTest, RequestsRaiseTheirEventsWithTheScreenAndDoNothingUnheard) {
    screen->Close();
    screen->Return();
    screen->CloseSelf();
    screen->FinishLoading();  // nobody listens: nothing happens

    std::vector<std::string> heard;
    // Builds a handler that notes its label and checks that the event carries this very screen.
    // The list is captured by reference and the label by value, since the label parameter is gone
    // once the handler has been built.
    auto record = [&](const char* what) {
        return [&heard, what, this](const std::shared_ptr<IUIScreen>& s) {
            EXPECT_EQ(s, std::static_pointer_cast<IUIScreen>(screen));
            heard.push_back(what);
        };
    };
    gorvane::testing::KeepForTest(screen->OnOpen().Add(record("open")));
    gorvane::testing::KeepForTest(screen->OnReturn().Add(record("return")));
    gorvane::testing::KeepForTest(screen->OnClose().Add(record("close")));
    gorvane::testing::KeepForTest(screen->OnCloseSelf().Add(record("close-self")));
    gorvane::testing::KeepForTest(screen->OnFinishLoading().Add(record("finish")));
    screen->Open();
    screen->Return();
    screen->Close();
    screen->CloseSelf();
    screen->FinishLoading();
    // Exact equality also shows that the four requests made before anyone listened were not kept
    // and delivered later.
    EXPECT_EQ(heard, (std::vector<std::string>{"open", "return", "close", "close-self", "finish"}));
    EXPECT_EQ(screen->Scene(), object->scenePtr());
}

TEST_F(UIScreenTest, AnalyticsTimerMeasuresGameTimeAndRestartsOnEveryRead) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    locator().Register<IAnalyticsService>(analytics);
    screen->InitializeAnalyticsOnScreen(ScreensRecorded::home);
    EXPECT_EQ(screen->ScreenType(), ScreensRecorded::home);
    // The first read returns the 2 seconds and restarts the timer. The second follows without a
    // frame between, so no game time has passed and the result is exactly 0.
    StepSeconds(2.0);
    EXPECT_NEAR(screen->GetTimeSpent(), 2.0f, 1e-3);
    EXPECT_EQ(screen->GetTimeSpent(), 0.0f) << "a second read in the same frame";

    // The expected 1.5 counts from the last read; a timer that kept running would report 3.5.
    StepSeconds(1.5);
    screen->SendScreenEndedToAnalytics(ReasonsToEnded::click_button, "StoreButton");
    ASSERT_EQ(analytics->ended.size(), 1u);
    EXPECT_EQ(analytics->ended[0].screen, ScreensRecorded::home);
    EXPECT_EQ(analytics->ended[0].reason, ReasonsToEnded::click_button);
    EXPECT_NEAR(analytics->ended[0].seconds, 1.5f, 1e-3);
    EXPECT_EQ(analytics->ended[0].detail, "StoreButton");
    EXPECT_EQ(screen->GetTimeSpent(), 0.0f) << "the recorded end restarted the timer";

    StepSeconds(1.0);
    // Throws the second just stepped away without reporting it.
    screen->ResetStartedTimer();
    EXPECT_EQ(screen->GetTimeSpent(), 0.0f);
}

TEST_F(UIScreenTest, ScreenEndIsRecordedOnlyAfterAnalyticsWasSetUpOnTheScreen) {
    screen->InitializeAnalyticsOnScreen(ScreensRecorded::store);  // no service yet
    EXPECT_EQ(screen->ScreenType(), ScreensRecorded::none);

    auto analytics = std::make_shared<RecordingAnalytics>();
    locator().Register<IAnalyticsService>(analytics);
    // Registering the service afterwards does not make up for the failed initialisation: the
    // screen type is still none, so nothing is sent.
    screen->SendScreenEndedToAnalytics(ReasonsToEnded::click_button, "Back");
    EXPECT_TRUE(analytics->ended.empty());
}

}  // namespace
}  // namespace gorvane
