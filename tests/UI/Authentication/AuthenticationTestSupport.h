/*
 * Sign-in calls on the fake become Call records and tasks, which end as the test's flags say: at
 * once or, with `hold`, at Release. The fixture registers the service, the settings and a scene
 * builder that puts the fake web views on each login screen, so all of this is in place before
 * OpenLogin loads the scene. OpenLogin then steps the world until the screen is there and keeps it
 * in `screen`, which the state helpers read; they need it set. Clicks and typed text go through
 * the driver to paths below Root.
 */
#pragma once
// The login screen on a screen manager, with an authentication service and OAuth web views the
// test controls, a stand-in pregame screen and a headless driver to click and type with.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/UI/HeadlessDriver.h"
#include "UI/Authentication/AuthenticationScene.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "UI/Authentication/IOAuthWebView.h"
#include "UI/Core/UISystem.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Records every sign-in call and answers as the test says.
class FakeAuthenticationService : public IAuthenticationService {
public:
    // Filled by position, so the meaning of a field depends on the operation. Only "register"
    // fills `third` and `vars`; for the others they stay empty.
    struct Call {
        std::string operation;
        std::string first;   // device id, token, e-mail
        std::string second;  // user name, password
        std::string third;   // sign-up user name
        Variables vars;
    };
    std::vector<Call> calls;

    // How the next sign-in ends: logged in, refused with a message (LoginErrorEvent, logged out)
    // or failing with an exception. `hold` keeps it running until Release().
    bool succeed = true;
    std::string refusal;
    // Goes before `refusal`, which goes before `succeed`. The flags are not used up: they apply to
    // each later sign-in until the test changes them.
    std::optional<std::string> failure;
    bool hold = false;
    // Registration looks at none of the flags above; it returns this text at once, even while
    // `hold` is set.
    std::string registerResult = "success";

    // Ends the held sign-in with the flags as they are now, not as they were when it began.
    // Without a held one it does nothing.
    void Release() {
        if (!_pending)
            return;
        auto pending = std::move(*_pending);
        // The slot is emptied before settling, so a sign-in that starts while the old one ends can
        // be held in its turn and is not wiped afterwards.
        _pending.reset();
        Settle(pending);
    }
    bool Pending() const { return _pending.has_value(); }

    tasks::Task<void> LoginWithDeviceIdAsync(std::string deviceId, std::string userName) override {
        return Record({"device", std::move(deviceId), std::move(userName)});
    }
    tasks::Task<void> LoginWithKavrinAsync(std::string token, std::string userName) override {
        return Record({"kavrin", std::move(token), std::move(userName)});
    }
    tasks::Task<void> LoginWithCarvLoginAsync(std::string token, std::string userName) override {
        return Record({"carv", std::move(token), std::move(userName)});
    }
    tasks::Task<void> LoginWithEmailAndPasswordAsync(std::string email,
                                                     std::string password) override {
        return Record({"email", std::move(email), std::move(password)});
    }
    tasks::Task<std::string> RegisterWithEmailAndPasswordAsync(std::string email,
                                                               std::string password,
                                                               std::string username,
                                                               Variables extraVars) override {
        calls.push_back({"register", std::move(email), std::move(password), std::move(username),
                         std::move(extraVars)});
        return tasks::FromResult(registerResult);
    }
    tasks::Task<void> Logout() override { return tasks::CompletedTask(); }
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return nullptr; }
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return nullptr; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return nullptr; }
    std::shared_ptr<gameserver::Account> FetchApiAccount() const override { return nullptr; }
    bool IsLoggedIn() const override { return loggedIn; }
    void Reauthenticate() override {}
    void EnsureClientAssigned() override {}
    tasks::Task<void> AfterAuthenticateAsync(std::shared_ptr<gameserver::ISession>,
                                             std::string) override {
        return tasks::CompletedTask();
    }
    tasks::Task<std::string> LinkWallet(std::string) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<void> CheckSocketStatus() override { return tasks::CompletedTask(); }
    tasks::Task<std::string> SaveErrorLogsAsync(std::string) override {
        return tasks::FromResult(std::string());
    }
    tasks::Task<bool> CheckClientVersionAsync() override { return tasks::FromResult(true); }
    tasks::Task<std::string> UsersOnlineStatusCountRpc() override {
        return tasks::FromResult(std::string());
    }

    // What the last settled sign-in left. An exception leaves it unchanged, so it can still be
    // true from an earlier login.
    bool loggedIn = false;

private:
    tasks::Task<void> Record(Call call) {
        // Recorded before the outcome is decided, so a test finds refused, failed and held calls
        // in the list too.
        calls.push_back(std::move(call));
        tasks::CompletionSource<void> source;
        if (hold) {
            // The stored source and the local one stand for the same task, so Release completes
            // the task returned here. There is one slot: a second held call replaces the first,
            // whose task then stays open.
            _pending = source;
        } else {
            Settle(source);
        }
        return source.GetTask();
    }
    void Settle(tasks::CompletionSource<void>& source) {
        if (failure) {
            source.TrySetException(std::make_exception_ptr(std::runtime_error(*failure)));
            return;
        }
        if (!refusal.empty()) {
            loggedIn = false;
            // Raised before the task completes, so the screen has the message by the time the
            // waiting login goes on.
            services::Raise(LoginErrorEvent{json::Text(refusal)});
        } else {
            loggedIn = succeed;
        }
        source.TrySetResult();
    }
    std::optional<tasks::CompletionSource<void>> _pending;
};

// An OAuth flow the test finishes or fails by hand.
class FakeOAuthWebView : public IOAuthWebView {
public:
    // Starting only counts. The flow stays open until the test calls Finish or Fail, which invoke
    // the events the screen has connected to.
    int starts = 0;
    void StartAuthentication() override { ++starts; }
    FinishedEvent& OnAuthenticationFinished() override { return _finished; }
    ErrorEvent& OnAuthenticationError() override { return _error; }
    void Finish(const OAuthTokenResponse& response) { _finished.Invoke(response); }
    void Fail(std::int64_t code, const std::string& message) { _error.Invoke(code, message); }

private:
    FinishedEvent _finished;
    ErrorEvent _error;
};

class AuthenticationScreenTest : public WorldTest {
public:
    static constexpr const char* Root = "Authentication:AuthenticationScreen/";

    // The driver advances this fixture's own world, so frames it runs and frames a test steps
    // share one clock.
    AuthenticationScreenTest() : driver([this](float dt) { world().Frame(dt); }) {
        settings = std::make_shared<ServerSettings>();
        settings->SetHostType(ServerSettings::HostType::Staging);
        // The registry is shared beyond this fixture, which is why the destructor takes the
        // settings out again; otherwise the next test would find them.
        data::SettingsRegistry::Shared().Register(settings);
        locator().Register<IAuthenticationService>(auth);
        // Runs each time the login scene is loaded, so every new screen gets the same two fake web
        // views and their start counts go on across screens. The local `screen` hides the member,
        // which OpenLogin sets.
        engine().scenes().Register(AuthenticationScenes::Authentication, [this](engine::Scene& s) {
            BuildAuthenticationScene(s, pregameData);
            auto screen = s.GetRootGameObjects().front()->GetComponent<AuthenticationScreen>();
            screen->_kavrinWebView = kavrinView;
            screen->_carvWebView = carvView;
        });
        // The screen the login hands over to.
        RegisterScreenScene<TestScreen>(AuthenticationScenes::Pregame);
        auto systems = engine::GameObject::Create("Systems");
        engine().BeginBuild(engine().scenes().activeScene());
        ui = systems->AddComponent<UISystem>();
        engine().EndBuild();
        // Collects the texts for the whole test; one that counts popovers for a single step clears
        // the list first.
        bus().Keep(bus().Connect<SimplePopoverEvent>(
            [this](const SimplePopoverEvent& e) { popovers.push_back(e.Message.Str()); }));
    }
    ~AuthenticationScreenTest() override {
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
    }

    // Opens a new login screen as the screen manager does (closing the one still open).
    std::shared_ptr<AuthenticationScreen> OpenLogin() {
        // There is nothing to close on the first call or after the pregame screen has replaced the
        // login screen.
        if (screen && !screen->IsDestroyed()) {
            screen->CloseSelf();
            Step(2);
        }
        auto screenSpec =
            ScreenSpec{MakeScreenData(AuthenticationScenes::Authentication), false, false};
        // Await throws when the screen does not open within its frame bound. A screen of another
        // type gives null, which callers can check for.
        screen = std::dynamic_pointer_cast<AuthenticationScreen>(
            Await(ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false)));
        return screen;
    }

    ::testing::AssertionResult Do(ui::HeadlessResult result) {
        // Turns the driver's result into a test assertion, so a failed click or input reports the
        // driver's own output.
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.output;
    }
    ::testing::AssertionResult Click(const std::string& path) {
        return Do(driver.Click(Root + path));
    }
    ::testing::AssertionResult Type(const std::string& path, const std::string& text) {
        return Do(driver.Type(Root + path, text));
    }
    ::testing::AssertionResult Toggle(const std::string& path, bool on) {
        return Do(driver.SetToggle(Root + path, on));
    }
    // A null object counts as not shown, and so does an active one below an inactive parent.
    bool Shown(const std::shared_ptr<engine::GameObject>& object) const {
        return object && object->activeInHierarchy();
    }
    bool Shown(const std::shared_ptr<ui::Label>& label) const {
        return label && label->gameObject()->activeInHierarchy();
    }
    // The login buttons that take input now.
    int UsableLoginButtons() const {
        // Counts up to 8, whether or not the buttons are visible. `_guestSignUpAltButton` is not
        // among them, so tests check it separately.
        int usable = 0;
        for (const auto& b :
             {screen->_confirmLoginButton, screen->_guestLoginButton, screen->_guestLoginAltButton,
              screen->_signUpButton, screen->_playAsGuestButton, screen->_kavrinButton,
              screen->_kavrinCreateAccountButton, screen->_carvLoginButton})
            usable += b->interactable() ? 1 : 0;
        return usable;
    }
    bool PregameActive() const {
        // Goes by the name of the active screen's scene and is false while no screen is active, so
        // it can be polled during the handover.
        return ui->ActiveScreen() && ui->ActiveScreen()->Scene() &&
               ui->ActiveScreen()->Scene()->name() == AuthenticationScenes::Pregame;
    }

    std::shared_ptr<FakeAuthenticationService> auth = std::make_shared<FakeAuthenticationService>();
    std::shared_ptr<FakeOAuthWebView> kavrinView = std::make_shared<FakeOAuthWebView>();
    std::shared_ptr<FakeOAuthWebView> carvView = std::make_shared<FakeOAuthWebView>();
    std::shared_ptr<ScreenData> pregameData = MakeScreenData(AuthenticationScenes::Pregame);
    std::shared_ptr<ServerSettings> settings;
    std::vector<std::string> popovers;
    ui::HeadlessDriver driver;
    std::shared_ptr<UISystem> ui;
    // Keeps the last login screen alive after it is destroyed, so tests can still look at it.
    std::shared_ptr<AuthenticationScreen> screen;
};

}  // namespace gorvane::testing
