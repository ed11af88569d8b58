// The client as it runs, through its headless front end, on the embedded game server with its
// sample world and a fresh user data folder: every way in reaches the pregame screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/ClientApp.h"
#include "app/FrontEnd.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Drives the booted client with text commands, then checks the printed state, the signed-in
// account, the logs and the stored preferences. Click and Type put the login screen's root before
// a path and go through Run, which turns a refused command into a test failure. A usual sign-in
// waits for the login screen, fills in a form and calls EnterGame, which answers the consent popup
// standing between sign-in and pregame. Tests where pregame cannot be reached step past the
// consent popup by hand instead.
class LoginEndToEndTest : public testing::WorldTest {
protected:
    static constexpr const char* Root = "AuthenticationScreen/";

    LoginEndToEndTest() { frontEnd.Boot(); }
    ~LoginEndToEndTest() override {
        // The settings registry is shared and outlives the fixture, so the entry is set to null
        // here rather than left for the next test.
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
    }

    ::testing::AssertionResult Run(const std::string& line) {
        const ui::HeadlessResult result = frontEnd.ExecuteLine(line);
        if (result.ok)
            return ::testing::AssertionSuccess();
        // The front end's own output becomes the failure message, so a failed
        // ASSERT_TRUE(Run(...)) tells why the command was refused.
        return ::testing::AssertionFailure() << result.output;
    }
    ::testing::AssertionResult Click(const std::string& path) {
        return Run(std::string("click ") + Root + path);
    }
    ::testing::AssertionResult Type(const std::string& path, const std::string& text) {
        // The quotes keep an empty text as an argument: Type("LoginContainer/EmailInput", "")
        // sends the path followed by "".
        return Run(std::string("type ") + Root + path + " \"" + text + "\"");
    }
    std::string State() { return frontEnd.ExecuteLine("state").output; }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // The user name of the account signed in.
    static std::string SignedInAs() {
        // A missing service and a missing account both give an empty name, so a comparison with an
        // expected name fails instead of dereferencing null.
        auto auth = services::GetService<IAuthenticationService>();
        auto account = auth ? auth->FetchApiAccount() : nullptr;
        return account ? account->User.Username : std::string();
    }
    // Up to the login screen, the Splash overlay gone.
    void ReachLogin() {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on. The same holds for EnterGame.
        ASSERT_TRUE(Run("wait-screen Authentication"));
        ASSERT_TRUE(Run("wait-overlay gone"));
    }
    // Answers the consent question (left off) and waits for the pregame screen.
    void EnterGame() {
        // The consent popup comes up only after the sign-in has been answered, so time has to pass
        // before its button can be clicked.
        ASSERT_TRUE(Run("wait 1s"));
        ASSERT_TRUE(Click("ConsentPopup/ContinueButton"));
        ASSERT_TRUE(Run("wait-screen Pregame"));
    }
    static std::string PreferencesFileText() {
        // If the file cannot be opened the result is an empty string, not an error, so a caller
        // checking that something is absent should also check that something is present.
        std::ifstream in(prefs::Preferences::Instance()->File());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    app::FrontEnd frontEnd{world()};
    // Read while members are initialised, before the constructor's body boots the front end. Tests
    // compare against this baseline rather than zero, so failures counted before this test do not
    // matter while those during boot do.
    std::size_t failures = tasks::UnobservedFailureCount();
};

TEST_F(LoginEndToEndTest, TheClientBootsToTheLoginScreenAndAGuestReachesThePregameScreen) {
    // The fixture's constructor has already booted the client, so this identifier is in place for
    // the guest sign-in but not for the boot.
    device::OverrideDeviceUniqueIdentifier("e2e-guest-device");
    ASSERT_TRUE(Run("wait-screen Authentication"));
    // Taken before the overlay is awaited: the login screen is already active and its guest button
    // interactable while Splash still shows as loading.
    std::string state = State();
    EXPECT_TRUE(Has(state,
                    "active: Authentication\nhistory: Loading (additive), Authentication\n"
                    "overlay: Splash loading=true"))
        << state;
    EXPECT_TRUE(Has(state,
                    "AuthenticationScreen/BottomArea/PlayAsGuestButton: button "
                    "text=\"PLAY AS GUEST\" interactable=true"))
        << state;
    ASSERT_TRUE(Run("wait-overlay gone"));

    ASSERT_TRUE(Click("BottomArea/PlayAsGuestButton"));
    // A name longer than the limit is cut at 16 characters.
    ASSERT_TRUE(Type("GuestPopup/UserNameInput", "Wanderer-of-the-long-roads"));
    ASSERT_TRUE(Click("GuestPopup/ConnectButton"));
    EnterGame();
    state = State();
    // The typed name has 26 characters. "Wanderer" is 8, "-of" brings it to 11, "-the" to 15, and
    // the next hyphen is the sixteenth, so the kept name ends in a hyphen.
    EXPECT_EQ(SignedInAs(), "Wanderer-of-the-");
    EXPECT_TRUE(Has(state, "active: Pregame\nhistory: Pregame\n")) << state;
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

TEST_F(LoginEndToEndTest, ASignUpThenALoginReachThePregameScreenWithNoSecretInThePreferences) {
    ReachLogin();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Click("LoginContainer/SignUpButton"));
    ASSERT_TRUE(Type("SignUpContainer/EmailInput", "newcomer@example.com"));
    ASSERT_TRUE(Type("SignUpContainer/UserNameInput", "newcomer"));
    ASSERT_TRUE(Type("SignUpContainer/PasswordInput", "newcomer-password"));
    ASSERT_TRUE(Type("SignUpContainer/RePasswordInput", "newcomer-password"));
    ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
    ASSERT_TRUE(Run("wait 10"));
    std::string state = State();
    EXPECT_TRUE(Has(state,
                    "SignUpContainer/AfterSignUp/ConfirmationText: label text=\"Your "
                    "account was created."))
        << state;

    ASSERT_TRUE(Click("SignUpContainer/BackToLoginButton"));
    ASSERT_TRUE(Type("LoginContainer/EmailInput", "newcomer@example.com"));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "newcomer-password"));
    // Switched on before the login is confirmed, since the check for user_password in the secure
    // store below expects a remembered password.
    ASSERT_TRUE(Run("toggle " + std::string(Root) + "LoginContainer/RememberMeToggle on"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    EnterGame();
    EXPECT_EQ(SignedInAs(), "newcomer");

    // The remembered password and the session tokens are only in the secure store.
    auto secure = prefs::SecureStore::Instance();
    EXPECT_EQ(secure->GetString("user_password"), "newcomer-password");
    const std::string authToken = secure->GetString("server.authToken");
    const std::string refreshToken = secure->GetString("server.refreshToken");
    // An empty token must stop the test here: searching for an empty string succeeds in any text,
    // so the absence checks below would report a leak that is not there.
    ASSERT_FALSE(authToken.empty());
    ASSERT_FALSE(refreshToken.empty());
    const std::string file = PreferencesFileText();
    // The e-mail address is expected in the plain file. Finding it also proves the file was read,
    // so the absence checks that follow are not passing on empty text.
    EXPECT_TRUE(Has(file, "newcomer@example.com")) << file;
    // The key names are searched for as well as the values, so the plain file may not hold even an
    // entry named after a secret.
    for (const std::string& secret :
         {std::string("newcomer-password"), authToken, refreshToken, std::string("user_password"),
          std::string("server.authToken"), std::string("server.refreshToken")})
        EXPECT_FALSE(Has(file, secret)) << secret;
    for (const std::string& secret : {std::string("newcomer-password"), authToken})
        EXPECT_FALSE(logs.Contains(log::Level::Info, secret));
}

TEST_F(LoginEndToEndTest, AWrongPasswordShowsTheServersMessageAndTheButtonsStayUsable) {
    ReachLogin();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Type("LoginContainer/EmailInput", "player@example.com"));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "not-the-password"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    // The refusal appears twice, as a label in the login form and as a popover over it. The
    // popover has to be closed, and the login screen awaited, before the form is used again.
    ASSERT_TRUE(Run("wait-screen SimplePopover"));
    std::string state = State();
    EXPECT_TRUE(Has(state,
                    "LoginContainer/IncorrectEmailOrPassword: label "
                    "text=\"Invalid credentials.\""))
        << state;
    EXPECT_TRUE(Has(state, "SimplePopover/Panel/Message: label text=\"Invalid credentials.\""))
        << state;
    ASSERT_TRUE(Run("click SimplePopover/Panel/OkButton"));
    ASSERT_TRUE(Run("wait-screen Authentication"));
    EXPECT_TRUE(Has(State(),
                    "LoginContainer/ConfirmLoginButton: button text=\"LOG IN\" "
                    "interactable=true"));

    // Only the password is typed again; the e-mail address is still in the form from the refused
    // attempt.
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "sample-password"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    EnterGame();
    EXPECT_EQ(SignedInAs(), "player");
}

TEST_F(LoginEndToEndTest, MissingInputIsRefusedOnTheClient) {
    ReachLogin();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    // Two refusals are provoked in turn: a login with a password but no e-mail address, then a
    // sign-up with an e-mail address but neither user name nor password. The state is read once,
    // after both, so the login attempt is judged by the logs alone.
    ASSERT_TRUE(Type("LoginContainer/EmailInput", ""));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "sample-password"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    ASSERT_TRUE(Run("wait 10"));
    ASSERT_TRUE(Click("LoginContainer/SignUpButton"));
    ASSERT_TRUE(Type("SignUpContainer/EmailInput", "someone@example.com"));
    ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
    ASSERT_TRUE(Run("wait 10"));
    const std::string state = State();
    EXPECT_TRUE(Has(state,
                    "SignUpContainer/ErrorText: label text=\"Please enter an e-mail, a "
                    "user name and a password\""))
        << state;
    EXPECT_TRUE(Has(state, "active: Authentication")) << state;
    // Nothing reached the server: no refusal was reported.
    EXPECT_FALSE(logs.Contains(log::Level::Error, "AuthenticationSystem")) << logs.Text();
    EXPECT_FALSE(logs.Contains(log::Level::Info, "after authenticate")) << logs.Text();
}

}  // namespace
}  // namespace gorvane

namespace gorvane {
namespace {

TEST_F(LoginEndToEndTest, APregameScreenThatFailsToOpenLeavesTheLoginScreenUsable) {
    device::OverrideDeviceUniqueIdentifier("e2e-stuck-device");
    // The pregame scene holds no screen: opening it fails.
    engine().scenes().Register(app::kPregameScene, [](engine::Scene&) {});
    ReachLogin();
    ASSERT_TRUE(Click("BottomArea/PlayAsGuestButton"));
    ASSERT_TRUE(Type("GuestPopup/UserNameInput", "Stuck"));
    ASSERT_TRUE(Click("GuestPopup/ConnectButton"));
    // EnterGame cannot be used here, as it ends by waiting for a pregame screen that never opens.
    ASSERT_TRUE(Run("wait 1s"));
    ASSERT_TRUE(Click("ConsentPopup/ContinueButton"));
    ASSERT_TRUE(Run("wait 1s"));
    // The failure is told; once the player closed it the login screen takes input again.
    std::string state = State();
    EXPECT_TRUE(Has(state,
                    "ErrorPopover/Panel/Message: label text=\"No 'IUIScreen' components found "
                    "in scene 'Pregame'\""))
        << state;
    EXPECT_TRUE(logs.Contains(log::Level::Error, "the pregame screen could not be opened"));
    ASSERT_TRUE(Run("click ErrorPopover/Panel/CloseButton"));
    ASSERT_TRUE(Run("wait 10"));
    state = State();
    // The line break is part of the searched text, so the active screen's name must end there.
    EXPECT_TRUE(Has(state, "active: Authentication\n")) << state;

    // A click reaches the screen again: the login form opens.
    ASSERT_TRUE(Click("BottomArea/LoginButton")) << State();
    ASSERT_TRUE(Run("wait 2"));
    state = State();
    EXPECT_TRUE(Has(state,
                    "LoginContainer/ConfirmLoginButton: button text=\"LOG IN\" "
                    "interactable=true"))
        << state;
}

// The session expires before the pregame screen loads the roster: every report of that load,
// the pregame's own included, offers the reconnect, which ends on the login screen alone.
TEST_F(LoginEndToEndTest, ASessionExpiredWhileThePregameLoadsReconnectsToTheLoginScreenAlone) {
    // The test keeps hold of the server in order to move its clock later; a null one would be
    // dereferenced below, so it ends the test at once.
    auto server = DefaultEmbeddedServer();
    ASSERT_TRUE(server);
    ReachLogin();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Type("LoginContainer/EmailInput", "player@example.com"));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "sample-password"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    // Stopping at the consent popup leaves the player signed in with the pregame not yet loading,
    // which is the moment the session has to expire.
    ASSERT_TRUE(Run("wait 1s"));

    // Three hours on: the two-hour session has expired and the server refuses its token.
    gameserver::embedded::ManualClock later(server->NowMilliseconds() + 3 * 60 * 60 * 1000);
    server->SetClock(later.Milliseconds());
    // Server and client session take their time from the same manual clock, one in milliseconds
    // and the other in seconds, so both agree on how late it is.
    gameserver::SetSessionClock(later.Seconds());
    ASSERT_TRUE(Click("ConsentPopup/ContinueButton"));
    ASSERT_TRUE(Run("wait-screen ErrorPopover")) << State();
    ASSERT_TRUE(Run("wait 1s"));
    ASSERT_TRUE(Run("click ErrorPopover/Panel/TryAgainButton")) << State();
    // Both overrides are taken off once the reconnect has been asked for. The session clock is set
    // through a free function, not through the fixture, so it would otherwise stay in force after
    // this test.
    server->SetClock({});
    gameserver::SetSessionClock({});

    ASSERT_TRUE(Run("wait-screen Authentication")) << State();
    ASSERT_TRUE(Run("wait-overlay gone")) << State();
    ASSERT_TRUE(Run("wait 1s"));
    const std::string state = State();
    // The history must be this one entry up to the line break. At first boot it also lists
    // Loading, so a screen left behind by the reconnect would show up here.
    EXPECT_TRUE(Has(state, "active: Authentication\nhistory: Authentication\n")) << state;
    EXPECT_FALSE(Has(state, "ErrorPopover")) << state;
    EXPECT_FALSE(services::GetService<IAuthenticationService>()->IsLoggedIn());
}

}  // namespace
}  // namespace gorvane
