/*
 * Opens screens through a real UI system and follows the loading overlay that covers them: it
 * appears in the chosen style, registers itself as the loading service, takes over the screen's
 * load and leaves after a FinishedLoadingEvent. The fixture finds the overlay through the service
 * locator and separately through the screen history, since the two can disagree while it closes.
 * Time is engine time advanced frame by frame, so delays are compared with a tolerance of a few
 * frames. A fake authentication service lets a test hold the socket check open and decide how it
 * ends.
 */
#include <gtest/gtest.h>

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Rendering/MainCamera.h"
#include "UI/Core/UISystem.h"
#include "UI/Loading/LoadingScene.h"
#include "UI/Loading/LoadingScreen.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using testing::MakeScreenData;
using testing::ShownVisibility;
using testing::TestScreen;

// An authentication service whose session and socket check the test decides.
class FakeAuthentication : public IAuthenticationService {
public:
    bool hasSession = false;
    int checks = 0;
    // Null until the first check begins. A new check replaces the source, so a test must complete
    // it after the finish that started the check, and a result set on it reaches just the latest
    // task.
    std::unique_ptr<tasks::CompletionSource<void>> pendingCheck;

    tasks::Task<void> LoginWithDeviceIdAsync(std::string, std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<void> LoginWithKavrinAsync(std::string, std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<void> LoginWithCarvLoginAsync(std::string, std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string, std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string, std::string,
                                                               std::string, Variables) override {
        return tasks::FromResult(std::string("success"));
    }
    tasks::Task<void> Logout() override { return tasks::CompletedTask(); }
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override {
        // The session pointer shares ownership of the token but carries the token's address under
        // another type. It compares as non-null and can be copied and released, while reading
        // through it would be undefined.
        if (!hasSession)
            return nullptr;
        // Never dereferenced: only its presence matters here.
        return std::shared_ptr<gameserver::ISession>(
            _token, reinterpret_cast<gameserver::ISession*>(_token.get()));
    }
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return nullptr; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return nullptr; }
    std::shared_ptr<gameserver::Account> FetchApiAccount() const override { return nullptr; }
    bool IsLoggedIn() const override { return hasSession; }
    void Reauthenticate() override {}
    void EnsureClientAssigned() override {}
    tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession>,
                                             std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<std::string> LinkWallet(std::string) override {
        return tasks::FromResult(std::string());
    }
    // The returned task stays pending until the test sets a result or an exception on
    // pendingCheck. That is what lets a test look at the overlay in the middle of the check.
    tasks::Task<void> CheckSocketStatus() override {
        ++checks;
        pendingCheck = std::make_unique<tasks::CompletionSource<void>>();
        return pendingCheck->GetTask();
    }
    tasks::Task<std::string> SaveErrorLogsAsync(std::string) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<bool> CheckClientVersionAsync() override { return tasks::FromResult(true); }
    tasks::Task<std::string> UsersOnlineStatusCountRpc() override {
        return tasks::FromResult(std::string("1"));
    }

private:
    std::shared_ptr<int> _token = std::make_shared<int>(0);
};

class LoadingScreenTest : public testing::WorldTest {
protected:
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<MainCamera> mainCamera;
    std::shared_ptr<ScreenData> home = MakeScreenData("Home");
    std::shared_ptr<ScreenData> store = MakeScreenData("Store");

    // The scenes are registered before anything can open them, and the camera is in place before
    // the first open because some styles bind the overlay's canvas to it.
    LoadingScreenTest() {
        engine().scenes().Register("Loading", BuildLoadingScene);
        testing::RegisterScreenScene("Home");
        testing::RegisterScreenScene("Store");
        auto system = engine::GameObject::Create("UISystem");
        ui = system->AddComponent<UISystem>();
        ui->_loadingScreenData = MakeScreenData("Loading");
        auto cameraObject = engine::GameObject::Create("Main Camera");
        mainCamera = cameraObject->AddComponent<MainCamera>();
        mainCamera->_camera = cameraObject->GetComponent<Camera>();
        Step();
    }

    // Runs frames until the open has completed, so the overlay is already up and the screen loaded
    // on return. The result is null when the opened screen is not a TestScreen.
    std::shared_ptr<TestScreen> Open(const std::shared_ptr<ScreenData>& data, LoadingType type) {
        return std::dynamic_pointer_cast<TestScreen>(
            Await(ui->OpenScreenAsync(data, true, type, false)));
    }
    // Null as soon as the overlay has unregistered, even if a test still holds the object itself.
    std::shared_ptr<LoadingScreen> Overlay() const {
        return std::dynamic_pointer_cast<LoadingScreen>(services::GetService<ILoadingService>());
    }
    bool OverlayInHistory() const {
        for (const auto& entry : ui->History())
            if (std::dynamic_pointer_cast<LoadingScreen>(entry.Screen))
                return true;
        return false;
    }
    // The names come in the order of the list below, whatever order the containers were switched
    // on. Comparing with a one-name vector therefore also proves that the other four are off.
    static std::vector<std::string> ActiveContainers(const LoadingScreen& overlay) {
        std::vector<std::string> names;
        for (const auto* c :
             {&overlay._splashContainer, &overlay._matchMakingContainer, &overlay._battleContainer,
              &overlay._blackFadeInContainer, &overlay._reconnectBattleContainer})
            if ((*c)->activeSelf())
                names.push_back((*c)->name());
        return names;
    }
    void Finish(bool needSession = true) { services::Raise(FinishedLoadingEvent(needSession)); }
    double Now() { return engine().time().time; }
    // Steps until the overlay has left; the seconds that took.
    double SecondsUntilOverlayLeft(int maxFrames = 600) {
        // Counts from this call and not from the finish. EXPECT is used because a gtest ASSERT
        // cannot return from a function with a result; when the frame limit runs out the test
        // fails but still gets a number.
        const double start = Now();
        EXPECT_TRUE(RunUntil([&] { return !OverlayInHistory(); }, maxFrames));
        return Now() - start;
    }
};

TEST_F(LoadingScreenTest, SplashShowsOverTheScreenAndLeavesOneSecondAfterTheFinish) {
    auto screen = Open(home, LoadingType::Splash);
    auto overlay = Overlay();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->IsLoading());
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"Splash"});
    EXPECT_EQ(overlay->_rootCanvas->renderMode(), ui::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(ShownVisibility(*overlay), VisibilityState::Interactable);
    EXPECT_EQ(overlay->LoadingOperation()->scene()->name(), "Home")
        << "the screen's load is handed over";
    EXPECT_EQ(ui->ActiveScreen(), screen);

    Finish();
    const double finishedAt = Now();
    // Stops one and a half frames short of the 0.5 s delay, so that rounding to whole frames
    // cannot carry the check into the fade.
    StepSeconds(0.5 - 1.5 * testing::kFrame);
    EXPECT_FLOAT_EQ(overlay->CanvasGroup()->alpha(), 1.0f) << "the fade waits 0.5 s";
    // About 0.75 s after the finish now, halfway through a fade that runs from 0.5 s to 1.0 s, so
    // the alpha must lie strictly between the two ends.
    StepSeconds(0.25);
    EXPECT_LT(overlay->CanvasGroup()->alpha(), 1.0f);
    EXPECT_GT(overlay->CanvasGroup()->alpha(), 0.0f);
    EXPECT_TRUE(OverlayInHistory());
    EXPECT_TRUE(overlay->IsLoading()) << "still loading while it fades";

    const double left = Now() - finishedAt + SecondsUntilOverlayLeft();
    // 0.5 s of waiting plus 0.5 s of fading. The tolerance absorbs the frames lost at the start
    // and end of each part.
    EXPECT_NEAR(left, 1.0, 2.5 * testing::kFrame);
    EXPECT_FALSE(overlay->IsLoading());
    EXPECT_EQ(services::GetService<ILoadingService>(), nullptr);
    EXPECT_EQ(engine().scenes().GetSceneByName("Loading"), nullptr);
    EXPECT_EQ(ui->ActiveScreen(), screen);
    EXPECT_EQ(ShownVisibility(*screen), VisibilityState::Interactable);
    // The local pointer keeps the overlay alive after its scene is gone, which is why its state
    // can still be read here.
    EXPECT_EQ(overlay->LoadingOperation(), nullptr);
}

TEST_F(LoadingScreenTest,
       CameraStylesBindTheMainCameraAndReconnectionFadesAfterThreeAndAHalfSeconds) {
    Open(home, LoadingType::ReconnectMatch);
    auto overlay = Overlay();
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"ReconnectBattle"});
    EXPECT_EQ(overlay->_rootCanvas->worldCamera(),
              std::static_pointer_cast<engine::Object>(mainCamera->_camera));
    EXPECT_EQ(overlay->_rootCanvas->sortingOrder(), LoadingScreen::SortingOrderOverlay);

    Finish();
    const double finishedAt = Now();
    // This style waits 3.5 s instead of 0.5 s before the same half-second fade, hence the total of
    // 4.0 s below.
    StepSeconds(3.5 - 1.5 * testing::kFrame);
    EXPECT_FLOAT_EQ(overlay->CanvasGroup()->alpha(), 1.0f);
    const double left = Now() - finishedAt + SecondsUntilOverlayLeft();
    EXPECT_NEAR(left, 4.0, 2.5 * testing::kFrame);
}

TEST_F(LoadingScreenTest, EachStyleShowsItsContainerAndDefaultChangesNone) {
    Open(home, LoadingType::Battle);
    auto overlay = Overlay();
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"Battle"});
    // Changes the style on the living overlay without opening a screen. Battle has to be switched
    // off as MatchMaking comes on.
    overlay->SetLoading(LoadingType::MatchMaking);
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"MatchMaking"});

    // Default keeps whatever container is showing, but the style value and the load being followed
    // still move on to the new screen.
    Open(store, LoadingType::Default);
    EXPECT_EQ(Overlay(), overlay) << "the overlay that exists is reused";
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"MatchMaking"});
    EXPECT_EQ(overlay->CurrentLoadingType(), LoadingType::Default);
    EXPECT_EQ(overlay->LoadingOperation()->scene()->name(), "Store");
}

TEST_F(LoadingScreenTest, BlackFadeInHoldsTheScreensLoadUntilItHasFadedIn) {
    const double start = Now();
    // The task is kept and not awaited, because Open would run past the fade-in that this test has
    // to watch.
    auto task = ui->OpenScreenAsync(home, true, LoadingType::BlackFadeInFadeOut, false);
    ASSERT_TRUE(RunUntil([&] { return Overlay() != nullptr; }));
    auto overlay = Overlay();
    EXPECT_EQ(ActiveContainers(*overlay), std::vector<std::string>{"BlackFadeIn"});
    EXPECT_EQ(overlay->_rootCanvas->sortingOrder(), LoadingScreen::SortingOrderOverlay);
    EXPECT_LT(overlay->CanvasGroup()->alpha(), 1.0f);

    // For this style IsLoading turns true when the fade-in is complete, and the opening of the
    // screen's scene waits for that moment.
    ASSERT_TRUE(RunUntil([&] { return overlay->IsLoading(); }));
    const double shown = Now() - start;
    EXPECT_GE(shown, 0.25);
    // The four extra frames leave room for the overlay's own scene to load before its 0.25 s fade
    // begins.
    EXPECT_LT(shown, 0.25 + 4 * testing::kFrame);
    EXPECT_EQ(engine().scenes().GetSceneByName("Home"), nullptr)
        << "the screen's scene has not started loading";
    EXPECT_FLOAT_EQ(overlay->CanvasGroup()->alpha(), 1.0f);
    Await(task);
    EXPECT_NE(engine().scenes().GetSceneByName("Home"), nullptr);
}

TEST_F(LoadingScreenTest, TwoFinishesInOneFadeCloseTheOverlayOnce) {
    Open(home, LoadingType::Splash);
    int unregistered = 0;
    // Counts a change from a registered service to none. The first registration and a replacement
    // by another service do not count.
    services::Subscription watch =
        locator().Listen<ILoadingService>([&](auto old, auto now) { unregistered += old && !now; });
    Finish();
    // 0.2 s lies inside the 0.5 s delay, so the first closing is still under way when the second
    // finish arrives.
    StepSeconds(0.2);
    Finish();
    SecondsUntilOverlayLeft();
    // A second closing started by the later finish would end about 1.2 s after the first one.
    // Waiting well beyond that would reveal it.
    StepSeconds(1.5);
    EXPECT_EQ(unregistered, 1);
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_FALSE(logs.Contains(log::Level::Error, ""));
}

TEST_F(LoadingScreenTest,
       AnOpenDuringTheFadeReusesTheOverlayWhichStillLeavesAndTheNextOpenMakesAFreshOne) {
    Open(home, LoadingType::Splash);
    auto overlay = Overlay();
    Finish();
    // 0.7 s is past the 0.5 s delay, so the fade is already running when the next screen opens.
    StepSeconds(0.7);
    auto second = Open(store, LoadingType::Splash);
    EXPECT_EQ(Overlay(), overlay);
    // No second finish is raised: the closing that began for the first screen carries on and takes
    // the overlay away.
    SecondsUntilOverlayLeft();
    EXPECT_EQ(ui->ActiveScreen(), second);

    // The old overlay is still held by the local pointer, so a new one cannot reuse its address
    // and the inequality below is meaningful.
    Open(home, LoadingType::Splash);
    EXPECT_NE(Overlay(), nullptr);
    EXPECT_NE(Overlay(), overlay);
}

TEST_F(LoadingScreenTest, ASessionMakesTheOverlayCheckTheSocketBeforeItFades) {
    auto auth = std::make_shared<FakeAuthentication>();
    locator().Register<IAuthenticationService>(auth);

    Open(home, LoadingType::Splash);
    Finish();
    EXPECT_EQ(auth->checks, 0) << "no session yet (the login screen): no check";
    SecondsUntilOverlayLeft();

    auth->hasSession = true;
    Open(store, LoadingType::Splash);
    Finish(false);
    EXPECT_EQ(auth->checks, 0) << "the screen needs no session";
    SecondsUntilOverlayLeft();

    Open(home, LoadingType::Splash);
    Finish();
    // The check starts inside the event itself, before a frame passes.
    EXPECT_EQ(auth->checks, 1);
    // Twice the usual closing time, enough to show that the fade has not begun.
    StepSeconds(2.0);
    EXPECT_TRUE(OverlayInHistory()) << "the fade waits for the check";
    auth->pendingCheck->TrySetResult();
    // The full delay and fade start when the check succeeds, so the time spent waiting for it is
    // not deducted.
    EXPECT_NEAR(SecondsUntilOverlayLeft(), 1.0, 2.5 * testing::kFrame);
}

TEST_F(LoadingScreenTest, AFailedSocketCheckLeavesTheOverlayUp) {
    auto auth = std::make_shared<FakeAuthentication>();
    auth->hasSession = true;
    locator().Register<IAuthenticationService>(auth);
    Open(home, LoadingType::Splash);
    Finish();
    auth->pendingCheck->TrySetException(
        std::make_exception_ptr(std::runtime_error("socket closed")));
    // Three times the usual closing time: a failed check must not let the overlay slip away late.
    StepSeconds(3.0);
    EXPECT_TRUE(OverlayInHistory());
    EXPECT_TRUE(Overlay()->IsLoading());
    EXPECT_TRUE(logs.Contains(log::Level::Error, "socket closed"));

    Finish();  // a later screen's finish tries again
    EXPECT_EQ(auth->checks, 2);
    // The second finish made a new pending check, so this completes the retry and not the failed
    // one.
    auth->pendingCheck->TrySetResult();
    SecondsUntilOverlayLeft();
}

TEST_F(LoadingScreenTest, DisposeUnregistersOnlyItselfAndIsHarmlessTwice) {
    Open(home, LoadingType::Splash);
    auto overlay = Overlay();
    overlay->Dispose();
    EXPECT_EQ(services::GetService<ILoadingService>(), nullptr);
    EXPECT_EQ(bus().ListenerCount<FinishedLoadingEvent>(), 0u);
    auto other = std::make_shared<LoadingScreen>();
    locator().Register<ILoadingService>(other);
    // The service slot now belongs to another overlay. A second Dispose that cleared the slot
    // without comparing would remove that one.
    overlay->Dispose();
    EXPECT_EQ(services::GetService<ILoadingService>(), other);
}

}  // namespace
}  // namespace gorvane
