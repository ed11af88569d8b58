/*
 * Drives the screen system through whole opens and closes on small registered scenes and checks
 * its history, its active screen and the visibility it gives the others. An open may first bring
 * up a loading overlay, then loads the scene, sets up the screen found there and adds an entry;
 * closing takes entries away and unloads their scenes. Opens run over several frames, so tests
 * either wait for the finished result or hold the task and look at the states between. The overlay
 * is found through the service locator, which makes its registration during set-up part of that
 * path.
 */
#include <gtest/gtest.h>

#include "Backend/Events/PopoverEvents.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Core/UISystem.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/ILoadingService.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;
using testing::RegisterScreenScene;
using testing::ShownVisibility;
using testing::TestScreen;
using V = VisibilityState;

// An overlay that registers itself and reports that it shows after a chosen
// number of frames.
class FakeOverlay : public TestScreen, public ILoadingService {
public:
    // Static because a test has to choose the delay before the overlay's scene creates the
    // instance. It outlives each test, so the fixture resets it.
    static inline int framesUntilShowing = 0;
    std::vector<LoadingType> types;
    std::vector<std::shared_ptr<engine::AsyncOperation>> operations;

    // The registration is how the system gets hold of the overlay once its scene has loaded;
    // without it an open that wants an overlay fails.
    void Setup() override {
        TestScreen::Setup();
        services::RegisterService<ILoadingService>(
            std::dynamic_pointer_cast<FakeOverlay>(shared_from_this()));
    }
    // Takes the registration back, so that a closed overlay is no longer found as the loading
    // service.
    void Dispose() override {
        TestScreen::Dispose();
        services::ClearServiceIfMine<ILoadingService>(this);
    }
    // False until SetLoading has been called, then true from the chosen frame on. With a delay of
    // 15, a call in frame 100 makes it report true from frame 115.
    bool IsLoading() const override {
        return _showingFrom >= 0 && engine::CurrentTime().frameCount >= _showingFrom;
    }
    // A later call starts the count again from the current frame, also on an overlay that already
    // shows.
    void SetLoading(LoadingType type) override {
        types.push_back(type);
        _showingFrom = engine::CurrentTime().frameCount + framesUntilShowing;
    }
    void SetLoadingOperation(std::shared_ptr<engine::AsyncOperation> operation) override {
        operations.push_back(std::move(operation));
    }

private:
    // Frame from which the overlay counts as showing; -1 means that no loading has been requested
    // yet.
    std::int64_t _showingFrom = -1;
};

class UISystemTest : public testing::WorldTest {
protected:
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<ScreenData> home = MakeScreenData("Home");
    std::shared_ptr<ScreenData> store = MakeScreenData("Store");
    std::shared_ptr<ScreenData> popover = MakeScreenData("Popover");
    std::shared_ptr<ScreenData> settings = MakeScreenData("Settings");

    UISystemTest() {
        FakeOverlay::framesUntilShowing = 0;
        RegisterScreenScene<FakeOverlay>("Loading");
        for (const char* name : {"Home", "Store", "Popover", "Settings"})
            RegisterScreenScene(name);
        // A scene that loads normally but holds no screen component, for the open that has to fail
        // after loading.
        engine().scenes().Register(
            "Empty", [](engine::Scene&) { engine::GameObject::Create("NotAScreen"); });
        auto object = engine::GameObject::Create("UISystem");
        ui = object->AddComponent<UISystem>();
        // Set before the first step, so the system has its overlay data from its first frame on.
        ui->_loadingScreenData = MakeScreenData("Loading");
        Step();  // the system's first frame
    }

    // Waits for the open to finish, so history and visibility can be checked right afterwards. A
    // null result stays null through the cast. Tests that need the states in between call
    // OpenScreenAsync themselves and keep the task.
    std::shared_ptr<TestScreen> Open(ScreenSpec screenSpec, bool overlay = false,
                                     LoadingType type = LoadingType::Default,
                                     std::optional<bool> doubleScene = false) {
        return std::dynamic_pointer_cast<TestScreen>(
            Await(ui->OpenScreenAsync(screenSpec, overlay, type, doubleScene)));
    }
    std::shared_ptr<TestScreen> Open(const std::shared_ptr<ScreenData>& data) {
        return Open(ScreenSpec{data});
    }

    // Names the scenes from the oldest entry to the newest. An entry whose screen or scene is gone
    // still takes its place, as "<gone>", so the length matches the history.
    std::vector<std::string> HistoryScenes() const {
        std::vector<std::string> names;
        for (const auto& entry : ui->History()) {
            auto scene = entry.Screen ? entry.Screen->Scene() : nullptr;
            names.push_back(scene ? scene->name() : "<gone>");
        }
        return names;
    }
    // Null until an overlay's set-up has registered it, and null again after its dispose.
    std::shared_ptr<FakeOverlay> Overlay() const {
        return std::dynamic_pointer_cast<FakeOverlay>(services::GetService<ILoadingService>());
    }
    bool SceneLoaded(const std::string& name) {
        return engine().scenes().GetSceneByName(name) != nullptr;
    }
};

TEST_F(UISystemTest, RegistersItselfAndKeepsItsObjectAcrossSceneLoads) {
    EXPECT_EQ(services::GetService<IUIService>(), ui);
    // Objects in this scene survive loads that replace the others, and the system has to outlive
    // the screens it opens.
    EXPECT_EQ(ui->gameObject()->scene(), engine().scenes().dontDestroyOnLoadScene().get());
    EXPECT_EQ(ui->ActiveScreen(), nullptr);
    EXPECT_EQ(ui->HistorySize(), 0);
}

TEST_F(UISystemTest, FirstOpenBringsTheOverlayUpFirstAndItsCloseSelfLeavesTheScreenActive) {
    // Fifteen frames leave a gap between the overlay's registration and its showing in which the
    // open can be seen waiting.
    FakeOverlay::framesUntilShowing = 15;
    auto task = ui->OpenScreenAsync(home, true, LoadingType::Splash, false);
    ASSERT_TRUE(RunUntil([&] { return Overlay() != nullptr; }));
    auto overlay = Overlay();
    EXPECT_EQ(overlay->types, std::vector<LoadingType>{LoadingType::Splash});
    EXPECT_EQ(ui->ActiveScreen(), overlay)
        << "the overlay is an additive entry that becomes active";
    ASSERT_EQ(ui->History().size(), 1u);
    EXPECT_TRUE(ui->History()[0].Spec.IsAdditive);

    // Ten frames are fewer than the fifteen the overlay needs, so the open must still be waiting
    // and may not have started on Home.
    Step(10);
    EXPECT_FALSE(SceneLoaded("Home")) << "the screen loads only once the overlay shows";
    auto screen = std::dynamic_pointer_cast<TestScreen>(Await(task));
    ASSERT_TRUE(screen);
    EXPECT_EQ(HistoryScenes(), (std::vector<std::string>{"Loading", "Home"}));
    EXPECT_EQ(ui->ActiveScreen(), screen);
    EXPECT_EQ(screen->setups, 1);
    EXPECT_EQ(screen->opens, 1);
    ASSERT_EQ(overlay->operations.size(), 1u) << "the screen's load is handed to the overlay";
    EXPECT_TRUE(overlay->operations[0]->isDone());
    EXPECT_EQ(ShownVisibility(*overlay), V::Interactable) << "an additive open hides nothing";

    // Drops the calls made while opening, so that the list shows just what the overlay's departure
    // causes.
    screen->visibilityCalls.clear();
    // The overlay is not the active screen by now. Its entry and scene go, but no other screen is
    // activated again.
    overlay->CloseSelf();
    EXPECT_EQ(HistoryScenes(), std::vector<std::string>{"Home"});
    EXPECT_EQ(ui->ActiveScreen(), screen);
    EXPECT_TRUE(screen->visibilityCalls.empty())
        << "close-self of a non-active screen leaves the active one";
    EXPECT_EQ(overlay->disposes, 1);
    EXPECT_TRUE(overlay->IsDestroyed());
    EXPECT_FALSE(SceneLoaded("Loading"));
    EXPECT_EQ(services::GetService<ILoadingService>(), nullptr);
}

TEST_F(UISystemTest, AnOpenOverAnOpenOverlayReusesIt) {
    auto first = Open(ScreenSpec{home}, true, LoadingType::Splash);
    auto overlay = Overlay();
    // Nothing closed the overlay after the first open, so the second one finds it registered. It
    // gets a second SetLoading call, and the history gains no second Loading entry.
    Open(ScreenSpec{store}, true, LoadingType::Battle);
    EXPECT_EQ(Overlay(), overlay);
    EXPECT_EQ(overlay->types, (std::vector<LoadingType>{LoadingType::Splash, LoadingType::Battle}));
    EXPECT_EQ(HistoryScenes(), (std::vector<std::string>{"Loading", "Home", "Store"}));
    EXPECT_EQ(ShownVisibility(*first), V::Hidden);
}

TEST_F(UISystemTest, DoubleSceneFalseDimsThePreviousScreenAtOnceAndANonAdditiveOpenHidesIt) {
    auto first = Open(home);
    // Not awaited on purpose: the part of the open before its first wait runs inside this call, so
    // the dimming can be checked before any frame has passed.
    auto task = ui->OpenScreenAsync(ScreenSpec{store}, false, LoadingType::Default, false);
    EXPECT_EQ(ShownVisibility(*first), V::Visible) << "dimmed before the new scene has loaded";
    Await(task);
    EXPECT_EQ(ShownVisibility(*first), V::Hidden);
    // The first entry comes from the screen's own open, the second from the start of the store's
    // open and the third from its end.
    EXPECT_EQ(first->visibilityCalls, (std::vector<V>{V::Interactable, V::Visible, V::Hidden}));
}

TEST_F(UISystemTest, AnAdditivePopoverLeavesTheScreenDimmedAndItsReturnMakesItInteractable) {
    auto first = Open(home);
    // The second field of the spec makes the open additive: the screen below is dimmed at the
    // start and not hidden at the end.
    auto pop = Open(ScreenSpec{popover, true, false}, false, LoadingType::Default, false);
    EXPECT_EQ(ShownVisibility(*first), V::Visible);
    EXPECT_EQ(ui->ActiveScreen(), pop);

    // Return takes away the top entry alone and makes the one below active again.
    pop->Return();
    EXPECT_EQ(ui->ActiveScreen(), first);
    EXPECT_EQ(ShownVisibility(*first), V::Interactable);
    EXPECT_EQ(pop->disposes, 1);
    EXPECT_FALSE(SceneLoaded("Popover"));
    EXPECT_EQ(HistoryScenes(), std::vector<std::string>{"Home"});
}

TEST_F(UISystemTest, DoubleSceneGivenTrueOrOmittedLeavesThePreviousScreenUntilTheOpenEnds) {
    auto first = Open(home);
    // With true the previous screen is not dimmed, and since the popover is additive it is not
    // hidden either, so it keeps its input throughout.
    auto side = Open(ScreenSpec{popover, true, false}, false, LoadingType::Default, true);
    EXPECT_EQ(ShownVisibility(*first), V::Interactable)
        << "an overlay-like screen leaves it interactive";
    side->Return();

    // Leaving the value out behaves like true while the store loads. The store is not additive, so
    // Home is hidden once the open ends.
    auto task = ui->OpenScreenAsync(ScreenSpec{store}, false, LoadingType::Default, std::nullopt);
    EXPECT_EQ(ShownVisibility(*first), V::Interactable);
    Await(task);
    EXPECT_EQ(ShownVisibility(*first), V::Hidden);
}

TEST_F(UISystemTest, DoubleSceneTrueStillDimsWhenTheOverlayHasToBeCreated) {
    auto first = Open(home);
    // The value true covers the store's own open. The overlay does not exist yet and is opened
    // first as an additive screen, and that inner open dims Home.
    auto task = ui->OpenScreenAsync(ScreenSpec{store}, true, LoadingType::Splash, true);
    EXPECT_EQ(ShownVisibility(*first), V::Visible) << "the overlay's own open dims it";
    Await(task);
    EXPECT_EQ(ShownVisibility(*first), V::Hidden);
}

TEST_F(UISystemTest, CloseDisposesEveryNonPersistentEntryAndKeepsThePersistentOnes) {
    // The third field marks the entry as persistent, which decides what a later Close leaves
    // behind.
    auto persistent = Open(ScreenSpec{home, false, true});
    auto middle = Open(store);
    auto top = Open(settings);
    // Close reaches further than Return: with Home, Store and Settings open, it removes the caller
    // and also Store, which is not persistent, and then activates Home.
    top->Close();
    EXPECT_EQ(HistoryScenes(), std::vector<std::string>{"Home"});
    EXPECT_EQ(ui->ActiveScreen(), persistent);
    EXPECT_EQ(ShownVisibility(*persistent), V::Interactable);
    EXPECT_EQ(middle->disposes, 1);
    EXPECT_EQ(top->disposes, 1);
    EXPECT_EQ(persistent->disposes, 0);
    EXPECT_FALSE(SceneLoaded("Store"));
    EXPECT_FALSE(SceneLoaded("Settings"));
    EXPECT_TRUE(SceneLoaded("Home"));

    auto closing = Open(ScreenSpec{store, false, true});
    closing->Close();
    EXPECT_EQ(HistoryScenes(), std::vector<std::string>{"Home"})
        << "the closing screen goes even when persistent";
}

TEST_F(UISystemTest, OnlyTheActiveScreenMayReturnOrClose) {
    auto first = Open(home);
    auto pop = Open(ScreenSpec{popover, true, false});
    // The popover lies on top, so both requests come from a screen that is not active. They are
    // logged and change nothing.
    first->Close();
    first->Return();
    EXPECT_TRUE(logs.Contains(
        log::Level::Error,
        "Screen 'HomeScreen (TestScreen)' has called 'OnClose', but it's not the active screen"));
    EXPECT_TRUE(
        logs.Contains(log::Level::Error, "has called 'OnReturn', but it's not the active screen"));
    EXPECT_EQ(ui->HistorySize(), 2);
    EXPECT_EQ(ui->ActiveScreen(), pop);
    EXPECT_EQ(first->disposes, 0);

    // Takes Home along with the popover, since neither is persistent, and so empties the history.
    pop->Close();
    pop->Close();  // its handlers are gone with it: nothing more happens
    EXPECT_EQ(pop->disposes, 1);
    EXPECT_EQ(ui->HistorySize(), 0) << "the screen below was not persistent";
}

TEST_F(UISystemTest, CloseSelfOfTheActiveScreenActivatesTheNewestEntry) {
    auto first = Open(home);
    auto second = Open(store);
    // Unlike Close, this removes the caller alone: Home is not persistent either, yet it stays and
    // becomes active.
    second->CloseSelf();
    EXPECT_EQ(ui->ActiveScreen(), first);
    EXPECT_EQ(ShownVisibility(*first), V::Interactable);
    EXPECT_EQ(second->disposes, 1);
}

TEST_F(UISystemTest, TheActiveScreenAloneGetsFrames) {
    auto first = Open(home);
    auto second = Open(ScreenSpec{popover, true, false});
    // Taken after the popover has opened, because Home received frames while it was active itself.
    const int before = first->ticks;
    Step(5);
    EXPECT_EQ(first->ticks, before);
    // At least five, since the popover may already have had frames between becoming active and the
    // steps above.
    EXPECT_GE(second->ticks, 5);
}

TEST_F(UISystemTest, AnInvalidSpecLogsAndGivesNoScreenButStillHidesThePreviousOne) {
    auto first = Open(home);
    auto result = Await(ui->OpenScreenAsync(ScreenSpec{}, false, LoadingType::Default, false));
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Tried to open an invalid screen!"));
    EXPECT_EQ(ShownVisibility(*first), V::Hidden);
    EXPECT_EQ(ui->ActiveScreen(), first);

    // The pointer itself is not null here, but the data behind it is destroyed. The open has to
    // treat that like a spec without data.
    auto gone = MakeScreenData("Store");
    gone->Destroy();
    EXPECT_EQ(Await(ui->OpenScreenAdditiveAsync(gone)), nullptr);
}

TEST_F(UISystemTest, ASceneWithoutAScreenFailsTheOpenAndGivesThePreviousScreenItsInputBack) {
    auto first = Open(home);
    std::vector<std::string> told;
    auto listening = services::EventBus::Current()->Connect<ResponseErrorEvent>(
        [&](const ResponseErrorEvent& e) { told.push_back(e.ErrorMessage.Str()); });
    auto task = ui->OpenScreenAsync(MakeScreenData("Empty"), false, LoadingType::Default, false);
    // Waits for completion without taking the result, so that the exception can be caught and its
    // text compared below.
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    try {
        task.Result();
        FAIL() << "expected the open to fail";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No 'IUIScreen' components found in scene 'Empty'");
    }
    EXPECT_TRUE(SceneLoaded("Empty"));
    // Home was dimmed when the open began. A failed open has to undo that, or the player would
    // face a screen that takes no input.
    EXPECT_EQ(ShownVisibility(*first), V::Interactable);
    EXPECT_EQ(ui->ActiveScreen(), first);
    // The failure goes two ways with the same text: to the caller through the task and to
    // listeners through the event bus.
    EXPECT_EQ(told, std::vector<std::string>{"No 'IUIScreen' components found in scene 'Empty'"});
}

// Whatever stops a screen's set-up, the player is not left behind the overlay: a set-up that
// throws takes its screen away, and one that reports its failure keeps its screen (and its way
// back); the overlay leaves and the failure is told.
TEST_F(UISystemTest, AFailedSetupReleasesTheOverlayAndTellsTheFailure) {
    struct Case {
        const char* name;
        bool throws;
    };
    // Both rounds share one system, so each has to leave an empty history for the next.
    for (const Case c : {Case{"Throws", true}, Case{"Reports", false}}) {
        SCOPED_TRACE(c.name);
        engine().scenes().Register(c.name, [c](engine::Scene&) {
            auto object = engine::GameObject::Create(c.name);
            auto screen = testing::AddScreen<TestScreen>(*object);
            // The handler is stored in the screen itself; a shared pointer captured here would
            // form a cycle and keep the screen alive for good.
            screen->onSetup = [c, weak = std::weak_ptr<TestScreen>(screen)] {
                if (c.throws)
                    throw std::runtime_error("set-up threw");
                if (auto self = weak.lock())
                    self->SetupFailed("The game server is unreachable");
            };
        });
        auto first = Open(home);
        std::vector<std::string> told;
        auto listening = services::EventBus::Current()->Connect<ResponseErrorEvent>(
            [&](const ResponseErrorEvent& e) { told.push_back(e.ErrorMessage.Str()); });
        int finished = 0;
        auto finishing = services::EventBus::Current()->Connect<FinishedLoadingEvent>(
            [&](const FinishedLoadingEvent&) { ++finished; });
        // Home is opened before, then the overlay, then the additive screen, so after a thrown
        // set-up the overlay's entry is the newest one left.
        auto task = ui->OpenScreenAsync(ScreenSpec{MakeScreenData(c.name), true, false}, true,
                                        LoadingType::Splash, false);
        ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        // A thrown set-up faults the task. A reported failure lets the open finish normally, so
        // the event below is what tells of it.
        EXPECT_EQ(task.IsFaulted(), c.throws);
        // The event is a request: this overlay does not react to it, which is why it is still in
        // the history below.
        EXPECT_EQ(finished, 1) << "the overlay is told to leave";
        EXPECT_EQ(told.size(), 1u);
        if (c.throws) {
            EXPECT_EQ(ui->ActiveScreen(), Overlay()) << "the overlay, until it leaves";
            EXPECT_EQ(HistoryScenes(), (std::vector<std::string>{"Home", "Loading"}));
        } else {
            EXPECT_EQ(told.front(), "The game server is unreachable");
            EXPECT_EQ(HistoryScenes().back(), c.name);
        }
        // Removes the overlay and the screens of this round, and the two frames let their scenes
        // and objects go before the next round opens Home again.
        ui->CloseAllScreens();
        Step(2);
    }
}

// A popover that dimmed a screen which is no longer the newest gives it its input back when it
// leaves.
TEST_F(UISystemTest, APopoverThatLeavesGivesTheScreenItDimmedItsInputBack) {
    auto first = Open(home);
    auto over = Open(ScreenSpec{popover, true, false}, false, LoadingType::Default, false);
    EXPECT_EQ(ShownVisibility(*first), V::Visible);
    // Opened with true, so it dims nothing, yet it becomes the newest entry and the active screen.
    // The popover then leaves from the middle, where no activation of the newest entry would reach
    // Home.
    auto companion = Open(ScreenSpec{settings, true, false}, false, LoadingType::Default, true);
    over->CloseSelf();
    EXPECT_EQ(ShownVisibility(*first), V::Interactable);
    EXPECT_EQ(ui->ActiveScreen(), companion);

    // Hidden meanwhile, a dimmed screen stays hidden.
    auto again = Open(ScreenSpec{popover, true, false}, false, LoadingType::Default, false);
    auto other = Open(ScreenSpec{store, true, false}, false, LoadingType::Default, true);
    // The second popover had dimmed the companion, which was active at that moment. Input is given
    // back to a screen that is still merely dimmed, so hiding it here must survive the popover's
    // departure.
    companion->SetVisibility(V::Hidden);
    again->CloseSelf();
    EXPECT_EQ(ShownVisibility(*companion), V::Hidden);
    EXPECT_EQ(ui->ActiveScreen(), other);
}

TEST_F(UISystemTest, ASecondOpenOfTheActiveScreenOrOfOneOpeningDoesNothing) {
    auto first = Open(home);
    auto settingsScreen =
        Open(ScreenSpec{settings, true, false}, false, LoadingType::Default, true);
    ASSERT_NE(settingsScreen, nullptr);
    // Settings is active already, so the open hands back that same screen, and the set-up count
    // stays at 1.
    EXPECT_EQ(Open(ScreenSpec{settings, true, false}, false, LoadingType::Default, true),
              settingsScreen);
    EXPECT_EQ(settingsScreen->setups, 1);

    auto one =
        ui->OpenScreenAsync(ScreenSpec{store, true, false}, false, LoadingType::Default, false);
    // No frame passes between the two calls, so the first open is still loading. The second gives
    // null instead of waiting for the first or loading another copy.
    auto two =
        ui->OpenScreenAsync(ScreenSpec{store, true, false}, false, LoadingType::Default, false);
    ASSERT_TRUE(RunUntil([&] { return one.IsCompleted() && two.IsCompleted(); }));
    EXPECT_NE(one.Result(), nullptr);
    EXPECT_EQ(two.Result(), nullptr) << "the store was still opening";
    EXPECT_EQ(HistoryScenes(), (std::vector<std::string>{"Home", "Settings", "Store"}));
}

TEST_F(UISystemTest, AnUnknownSceneFailsTheOpen) {
    // The fixture registers no scene of this name, so the load itself fails, before any entry can
    // be added.
    auto task = ui->OpenScreenAsync(MakeScreenData("Nowhere"), false, LoadingType::Default, false);
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_EQ(ui->HistorySize(), 0);
}

TEST_F(UISystemTest, WithoutAnOverlayThatRegistersTheOpenFailsAtSetLoading) {
    ui->_loadingScreenData = home;  // a plain screen: registers no ILoadingService
    auto task = ui->OpenScreenAsync(ScreenSpec{store}, true, LoadingType::Splash, false);
    ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    EXPECT_TRUE(task.IsFaulted());
    // The failure comes while the overlay is being prepared, so the store's own load must not have
    // begun.
    EXPECT_FALSE(SceneLoaded("Store"));
}

TEST_F(UISystemTest, ReopeningAnOpenSceneSetsUpTheNewCopyAsItsOwnEntry) {
    // The fourth field allows another copy of a scene that is already open; without it, a repeated
    // open of the active screen returns the existing one.
    auto first = Open(ScreenSpec{home, false, false, true});
    auto again = Open(ScreenSpec{home, false, false, true});
    ASSERT_NE(again, first) << "the copy this open loaded is the one set up";
    EXPECT_EQ(first->setups, 1);
    EXPECT_EQ(again->setups, 1);
    EXPECT_EQ(ui->HistorySize(), 2);
    // Two loaded scenes now share the name Home, so the system must unload the one belonging to
    // this entry. Going by name could take the first copy instead.
    again->Return();
    EXPECT_EQ(again->disposes, 1);
    EXPECT_EQ(first->disposes, 0);
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_TRUE(SceneLoaded("Home")) << "the first copy stays loaded";
}

TEST_F(UISystemTest, GetScreenGivesTheOldestOfItsTypeAndCloseAllEmptiesTheHistory) {
    auto first = Open(home);
    auto second = Open(store);
    // Both open screens match the type, so the result shows that the search starts at the oldest
    // entry.
    EXPECT_EQ(ui->GetScreen<TestScreen>(), first);
    EXPECT_EQ(ui->GetScreen<FakeOverlay>(), nullptr);

    int changed = 0;
    // Subscribed after two opens, so the count of 1 belongs to the Settings open alone.
    gorvane::testing::KeepForTest(
        ui->OnScreenChanged().Add([&](const std::shared_ptr<IUIScreen>&) { ++changed; }));
    Open(settings);
    EXPECT_EQ(changed, 1);

    ui->CloseAllScreens();
    EXPECT_EQ(ui->HistorySize(), 0);
    EXPECT_EQ(first->disposes + second->disposes, 2);
    EXPECT_FALSE(SceneLoaded("Home"));
    EXPECT_FALSE(SceneLoaded("Settings"));
    // The active pointer is not reset and still leads to a disposed screen, so callers have to
    // test for destroyed as well as for null.
    EXPECT_TRUE(ObjectExtensions::IsNullOrDestroyed(ui->ActiveScreen()))
        << "the active entry is left, disposed";
    ui->CloseActiveScreen();  // nothing valid to close
    EXPECT_EQ(ui->HistorySize(), 0);
}

TEST_F(UISystemTest, DisposingAnEntryWhoseScreenIsGoneLogsAndStillRemovesIt) {
    auto first = Open(home);
    auto second = Open(store);
    // Destroys the screen behind the system's back: its entry stays in the history with nothing
    // usable in it.
    engine::GameObject::Destroy(first->gameObject());
    // Closing the store also sweeps Home's entry, since it is not persistent. That entry has no
    // screen to dispose, so the error is logged, but it must still be removed for the history to
    // reach 0.
    second->Close();
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Tried to close null screen"));
    EXPECT_EQ(ui->HistorySize(), 0);
}

}  // namespace
}  // namespace gorvane
