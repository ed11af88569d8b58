/*
 * Drives the login screen with clicks, typed text and bus events, and checks what reaches the fake
 * authentication service, what the player sees and what is stored. A test opens the screen with
 * OpenLogin, sets the fake's answer before starting a login and then steps frames, so that the
 * screen has handled the answer before the checks. A successful login leads to the consent popup
 * or, when ConsentGiven is already 1, straight to the pregame screen. UsableLoginButtons shows the
 * state in between: 8 when the screen is idle, 0 while a login runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Backend/Events/PopoverEvents.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Platform/Device/Device.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "tests/UI/Authentication/AuthenticationTestSupport.h"

namespace gorvane {
namespace {

using testing::AuthenticationScreenTest;

// Reads the file itself rather than asking Preferences, so a test sees what is really on disk. A
// file that cannot be opened gives an empty text, not an error.
std::string PreferencesFileText() {
    std::ifstream in(prefs::Preferences::Instance()->File());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(AuthenticationScreenTest, SetUpShowsTheVersionTheSelectorAndReportsReadyOnOpen) {
    std::vector<FinishedLoadingEvent> finished;
    // Connected before OpenLogin, because the event is raised while the screen opens and a later
    // subscriber would miss it.
    bus().Keep(bus().Connect<FinishedLoadingEvent>(
        [&](const FinishedLoadingEvent& e) { finished.push_back(e); }));
    ASSERT_TRUE(OpenLogin());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].NeedSession());
    EXPECT_EQ(finished[0].Screen(), ScreensRecorded::none);
    EXPECT_EQ(screen->_gameVersionText->text(),
              "GORVANE " + device::ApplicationVersion() + "-(Testnet)");
    const auto& options = screen->_serverSettingsDropDown->options();
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].text + options[1].text + options[2].text + options[3].text,
              "LocalStagingProdInternal");
    // Index 1 is Staging, the host type the fixture registers, so the selector starts on the
    // current settings. The same host type gives the "(Testnet)" in the version text above.
    EXPECT_EQ(screen->_serverSettingsDropDown->value(), 1);
    EXPECT_EQ(screen->_signUpUserName->characterLimit(), 16);
    EXPECT_EQ(screen->_guestUsername->characterLimit(), 16);
    EXPECT_FALSE(Shown(screen->_loginCountainer));
    // The count reads only whether a button is interactable, so those inside the still hidden
    // login panel are included.
    EXPECT_EQ(UsableLoginButtons(), 8);
}

TEST_F(AuthenticationScreenTest, RememberedEmailLoginKeepsThePasswordOnlyInTheSecureStore) {
    OpenLogin();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    EXPECT_FALSE(Shown(screen->_bottomArea));
    ASSERT_TRUE(Type("LoginContainer/EmailInput", "player@example.com"));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "sample-password"));
    ASSERT_TRUE(Toggle("LoginContainer/RememberMeToggle", true));
    // Keeps the login running after the click, so the screen can be checked while it waits for an
    // answer. Without it the fake would settle the call at once and the state with all buttons off
    // could not be seen.
    auth->hold = true;
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    ASSERT_EQ(auth->calls.size(), 1u);
    EXPECT_EQ(auth->calls[0].operation, "email");
    EXPECT_EQ(auth->calls[0].first, "player@example.com");
    EXPECT_EQ(auth->calls[0].second, "sample-password");
    EXPECT_EQ(UsableLoginButtons(), 0) << "no second login while one runs";
    EXPECT_FALSE(Click("LoginContainer/ConfirmLoginButton"));
    // Ends the held login; the step after it gives the screen a frame to carry on and store the
    // values checked next.
    auth->Release();
    Step();

    EXPECT_EQ(prefs::SecureStore::Instance()->GetString("user_password"), "sample-password");
    const std::string file = PreferencesFileText();
    // These two finds also show that the file was written and read. The two checks for absence
    // below would pass on an empty text as well.
    EXPECT_NE(file.find("remember_me_option"), std::string::npos);
    EXPECT_NE(file.find("player@example.com"), std::string::npos);
    EXPECT_EQ(file.find("sample-password"), std::string::npos) << file;
    // Not even the key of the password may appear in the plain file.
    EXPECT_EQ(file.find("user_password"), std::string::npos) << file;
    EXPECT_FALSE(logs.Contains(log::Level::Info, "sample-password"));
    EXPECT_FALSE(logs.Contains(log::Level::Info, "player@example.com"));

    // The consent question comes before the game; the pregame screen replaces this one.
    EXPECT_TRUE(Shown(screen->_confirmAnalyticsPopup));
    ASSERT_TRUE(Click("ConsentPopup/ContinueButton"));
    ASSERT_TRUE(RunUntil([&] { return PregameActive(); }));
    // The fixture's pointer still holds the old login screen, which is why it can be asked after
    // it was destroyed.
    EXPECT_TRUE(screen->IsDestroyed());
    EXPECT_EQ(ui->HistorySize(), 1);
    EXPECT_EQ(UsableLoginButtons(), 0) << "buttons stay off once the game is entered";

    // A new login screen fills the remembered values in; with the option off it leaves them
    // out, although they stay stored.
    auto first = screen;
    OpenLogin();
    EXPECT_TRUE(screen->_rememberMeToggle->isOn());
    EXPECT_EQ(screen->_loginUserName->text(), "player@example.com");
    EXPECT_EQ(screen->_loginPassword->text(), "sample-password");
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Toggle("LoginContainer/RememberMeToggle", false));
    // The fake still holds its answers here, so this login stays pending and OpenLogin closes the
    // screen under it. The option being off is therefore remembered without the login having
    // completed.
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    OpenLogin();
    EXPECT_FALSE(screen->_rememberMeToggle->isOn());
    EXPECT_EQ(screen->_loginUserName->text(), "");
    EXPECT_EQ(screen->_loginPassword->text(), "");
    EXPECT_EQ(prefs::SecureStore::Instance()->GetString("user_password"), "sample-password");
}

TEST_F(AuthenticationScreenTest, ARefusedLoginShowsTheServersMessageAndGivesTheButtonsBack) {
    OpenLogin();
    // A refusal is not an exception: the fake raises LoginErrorEvent and then completes the task
    // normally, logged out. The screen has to take the message from the event and must not go on
    // to the consent question, although the awaited call returned without an error.
    auth->refusal = "Invalid credentials.";
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Type("LoginContainer/EmailInput", "player@example.com"));
    ASSERT_TRUE(Type("LoginContainer/PasswordInput", "wrong-password"));
    ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
    Step();
    EXPECT_TRUE(Shown(screen->_incorrectEmailOrPassword));
    EXPECT_EQ(screen->_incorrectEmailOrPassword->text(), "Invalid credentials.");
    EXPECT_EQ(UsableLoginButtons(), 8);
    EXPECT_FALSE(Shown(screen->_confirmAnalyticsPopup));
    EXPECT_FALSE(PregameActive());
    EXPECT_TRUE(logs.Contains(log::Level::Info,
                              "file: AuthenticationScreen:130  HandleLoginErrorEvent: Invalid"));
}

// A login call that fails instead of completing (no answer, a socket or account failure after
// the authentication) must not leave the screen stuck with its buttons off.
TEST_F(AuthenticationScreenTest, ALoginThatFailsOnTheWayGivesTheButtonsBackAndShowsWhy) {
    // One way to start a login, with a name for the failure messages. The functions reach the
    // helpers through a reference to the base fixture, which compiles because those helpers are
    // public there; protected ones could not be called this way from a test's own class.
    struct Case {
        const char* path;
        std::function<void(AuthenticationScreenTest&)> start;
    };
    const std::vector<Case> cases{
        {"email",
         [](AuthenticationScreenTest& t) {
             ASSERT_TRUE(t.Click("BottomArea/LoginButton"));
             ASSERT_TRUE(t.Type("LoginContainer/EmailInput", "player@example.com"));
             ASSERT_TRUE(t.Type("LoginContainer/PasswordInput", "sample-password"));
             ASSERT_TRUE(t.Click("LoginContainer/ConfirmLoginButton"));
         }},
        {"guest",
         [](AuthenticationScreenTest& t) {
             ASSERT_TRUE(t.Click("BottomArea/PlayAsGuestButton"));
             ASSERT_TRUE(t.Click("GuestPopup/ConnectButton"));
         }},
        {"wallet event",
         [](AuthenticationScreenTest& t) {
             // The wallet logins arrive as events and open no panel first, so a message placed
             // only in the login panel would stay unseen.
             services::Raise(KavrinLoginEvent{json::Text("{\"access_token\":\"a\"}")});
         }},
        {"carv event",
         [](AuthenticationScreenTest& t) {
             services::Raise(CarvLoginEvent{json::Text("{\"access_token\":\"a\"}")});
         }},
    };
    for (const Case& c : cases) {
        // A new screen for each path, so no path profits from buttons or texts the one before left
        // behind.
        OpenLogin();
        // Emptied each round, so that the comparison below proves exactly one popover for each
        // failure.
        popovers.clear();
        auth->failure = "The socket is not connected";
        // An ASSERT that fails inside the function leaves only that function; the loop goes on and
        // the checks below report under the path's name.
        c.start(*this);
        Step();
        EXPECT_EQ(UsableLoginButtons(), 8) << c.path;
        // The failure text (in the login panel) and, whatever panel is open, a popover.
        EXPECT_TRUE(screen->_incorrectEmailOrPassword->gameObject()->activeSelf()) << c.path;
        EXPECT_EQ(screen->_incorrectEmailOrPassword->text(), "The socket is not connected");
        EXPECT_EQ(popovers, std::vector<std::string>{"The socket is not connected"}) << c.path;
        EXPECT_TRUE(screen->_guestSignUpAltButton->interactable()) << c.path;
        // Which of the two is open depends on the path; the player needs one of them to try again.
        EXPECT_TRUE(Shown(screen->_bottomArea) || Shown(screen->_loginCountainer)) << c.path;
        EXPECT_FALSE(Shown(screen->_confirmAnalyticsPopup)) << c.path;
    }
    // One call for each path: none was dropped before the service and none was repeated after its
    // failure.
    EXPECT_EQ(auth->calls.size(), cases.size());
}

TEST_F(AuthenticationScreenTest, BadInputGetsAMessageOrTheLimitAndIsNeverSent) {
    OpenLogin();
    struct LoginCase {
        const char* email;
        const char* password;
    };
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    // The cases lack the e-mail, the password and both; all three get the same message.
    for (const LoginCase& c :
         {LoginCase{"", "sample-password"}, LoginCase{"a@b.c", ""}, LoginCase{"", ""}}) {
        ASSERT_TRUE(Type("LoginContainer/EmailInput", c.email));
        ASSERT_TRUE(Type("LoginContainer/PasswordInput", c.password));
        ASSERT_TRUE(Click("LoginContainer/ConfirmLoginButton"));
        EXPECT_EQ(screen->_incorrectEmailOrPassword->text(),
                  AuthenticationScreen::EmailAndPasswordRequiredText);
        EXPECT_EQ(UsableLoginButtons(), 8);
    }

    struct SignUpCase {
        const char* email;
        const char* user;
        const char* password;
        const char* repeated;
        const char* message;
    };
    ASSERT_TRUE(Click("LoginContainer/SignUpButton"));
    // The first case has every field filled, so only the differing passwords can be refused. The
    // last has two empty passwords, which are equal: the check for required fields must catch it,
    // as a comparison would let it through.
    for (const SignUpCase& c : {
             SignUpCase{"a@b.c", "ann", "password1", "password2",
                        AuthenticationScreen::PasswordsDoNotMatchText},
             SignUpCase{"", "ann", "password1", "password1",
                        AuthenticationScreen::SignUpFieldsRequiredText},
             SignUpCase{"a@b.c", "", "password1", "password1",
                        AuthenticationScreen::SignUpFieldsRequiredText},
             SignUpCase{"a@b.c", "ann", "", "", AuthenticationScreen::SignUpFieldsRequiredText},
         }) {
        ASSERT_TRUE(Type("SignUpContainer/EmailInput", c.email));
        ASSERT_TRUE(Type("SignUpContainer/UserNameInput", c.user));
        ASSERT_TRUE(Type("SignUpContainer/PasswordInput", c.password));
        ASSERT_TRUE(Type("SignUpContainer/RePasswordInput", c.repeated));
        ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
        EXPECT_EQ(screen->_errorOnSignUp->text(), c.message) << c.email << "/" << c.user;
        EXPECT_FALSE(Shown(screen->_afterSignUp));
        EXPECT_EQ(UsableLoginButtons(), 8);
    }
    // The streamed part is evaluated only when the check fails, so front() is not reached while
    // the list is empty. The check covers both loops above.
    EXPECT_TRUE(auth->calls.empty()) << auth->calls.front().operation;

    // Over-long input stops at the field's limit: what is sent is cut there.
    const std::string longName(40, 'n');
    // 300 letters and the 12 of "@example.com" make 312 characters. Cut at 254, the text loses its
    // whole domain and is still sent, so the screen does not insist on an "@".
    const std::string longEmail = std::string(300, 'e') + "@example.com";
    ASSERT_TRUE(Type("SignUpContainer/EmailInput", longEmail));
    ASSERT_TRUE(Type("SignUpContainer/UserNameInput", longName));
    // Both password fields get the same 200 characters and are cut alike to 128, so they still
    // match and the sign-up goes through. Different limits on the two fields would turn this into
    // a mismatch.
    ASSERT_TRUE(Type("SignUpContainer/PasswordInput", std::string(200, 'p')));
    ASSERT_TRUE(Type("SignUpContainer/RePasswordInput", std::string(200, 'p')));
    ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
    ASSERT_EQ(auth->calls.size(), 1u);
    EXPECT_EQ(auth->calls[0].first.size(), 254u);
    EXPECT_EQ(auth->calls[0].second.size(), 128u);
    EXPECT_EQ(auth->calls[0].third, std::string(16, 'n'));
    ASSERT_TRUE(Click("SignUpContainer/CloseButton"));
    ASSERT_TRUE(Click("BottomArea/PlayAsGuestButton"));
    ASSERT_TRUE(Type("GuestPopup/UserNameInput", longName));
    ASSERT_TRUE(Click("GuestPopup/ConnectButton"));
    ASSERT_EQ(auth->calls.size(), 2u);
    // A guest login records the device id first and the name second, whereas a sign-up has its
    // name third.
    EXPECT_EQ(auth->calls[1].second, std::string(16, 'n'));
}

TEST_F(AuthenticationScreenTest, SignUpShowsItsResultAndLeavesThePlayerSignedOut) {
    OpenLogin();
    // The text the scene was built with, read before a sign-up result can overwrite it; the check
    // after the successful sign-up compares against it.
    const std::string editorText = screen->_afterSignUpConfirmationText->text();
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Click("LoginContainer/SignUpButton"));
    EXPECT_TRUE(Shown(screen->_singupCountainer));
    EXPECT_FALSE(Shown(screen->_loginCountainer));
    ASSERT_TRUE(Type("SignUpContainer/EmailInput", "new@example.com"));
    ASSERT_TRUE(Type("SignUpContainer/UserNameInput", "newcomer"));
    ASSERT_TRUE(Type("SignUpContainer/PasswordInput", "password1"));
    ASSERT_TRUE(Type("SignUpContainer/RePasswordInput", "password1"));
    ASSERT_TRUE(Type("SignUpContainer/ReferralCodeInput", "FRIEND42"));

    // Registration reports a refusal as its result text, not as an exception or an event. A text
    // other than "success" is shown to the player as it is.
    auth->registerResult = "Email is already in use.";
    ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
    Step();
    EXPECT_TRUE(Shown(screen->_afterSignUp));
    EXPECT_EQ(screen->_afterSignUpConfirmationText->text(), "Email is already in use.");

    // The fields are not typed again: the second sign-up sends what they still hold, as the name
    // and referral code of the second call show.
    auth->registerResult = "success";
    ASSERT_TRUE(Click("SignUpContainer/SignUpButton"));
    Step();
    EXPECT_EQ(screen->_afterSignUpConfirmationText->text(), editorText)
        << "a success after a refusal shows the panel's own text again";
    ASSERT_EQ(auth->calls.size(), 2u);
    EXPECT_EQ(auth->calls[1].operation, "register");
    EXPECT_EQ(auth->calls[1].third, "newcomer");
    EXPECT_EQ(auth->calls[1].vars, (IAuthenticationService::Variables{{"referral", "FRIEND42"}}));
    EXPECT_EQ(UsableLoginButtons(), 8);
    EXPECT_FALSE(Shown(screen->_confirmAnalyticsPopup)) << "a sign-up does not log in";

    ASSERT_TRUE(Click("SignUpContainer/BackToLoginButton"));
    EXPECT_TRUE(Shown(screen->_loginCountainer));
    ASSERT_TRUE(Click("LoginContainer/CloseButton"));
    EXPECT_TRUE(Shown(screen->_bottomArea));
    EXPECT_FALSE(Shown(screen->_loginCountainer));
}

TEST_F(AuthenticationScreenTest, GuestLoginAsksForANameOnceAndAFailureGivesEverythingBack) {
    // Set before the login, so the id that the screen sends is a known value.
    device::OverrideDeviceUniqueIdentifier("device-1");
    OpenLogin();
    // With neither a refusal nor a failure set, the login completes without a message and simply
    // leaves the player logged out. The screen can learn this only from the service's login state.
    auth->succeed = false;
    ASSERT_TRUE(Click("BottomArea/LoginButton"));
    ASSERT_TRUE(Click("LoginContainer/GuestLoginButton"));
    EXPECT_TRUE(Shown(screen->_guestPopup));
    ASSERT_TRUE(Type("GuestPopup/UserNameInput", "Wanderer"));
    ASSERT_TRUE(Click("GuestPopup/ConnectButton"));
    Step();
    ASSERT_EQ(auth->calls.size(), 1u);
    EXPECT_EQ(auth->calls[0].operation, "device");
    EXPECT_EQ(auth->calls[0].first, "device-1");
    EXPECT_EQ(auth->calls[0].second, "Wanderer");
    EXPECT_EQ(UsableLoginButtons(), 8);
    EXPECT_TRUE(screen->_guestSignUpAltButton->interactable());
    EXPECT_TRUE(Shown(screen->_bottomArea));
    // The chosen name is stored even though the login failed, while the activation mark waits for
    // a success.
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("GuestUserName"), "Wanderer");
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt("GuestLoginActivated"), 0);

    auth->succeed = true;
    // With consent already stored, the successful login goes on to the pregame screen without
    // stopping at the popup.
    prefs::Preferences::Instance()->SetInt("ConsentGiven", 1);
    // The popup was not opened again after the failure: Connect can be clicked a second time where
    // it is.
    ASSERT_TRUE(Click("GuestPopup/ConnectButton"));
    ASSERT_TRUE(RunUntil([&] { return PregameActive(); }));
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt("GuestLoginActivated"), 1);

    // The next guest login (the client started again: the field is empty) skips the popup and
    // sends the name chosen before, so that a server without the account names it as before.
    OpenLogin();
    ASSERT_TRUE(Click("BottomArea/PlayAsGuestButton"));
    EXPECT_FALSE(Shown(screen->_guestPopup));
    // After the failed and the successful login this is the third call, made by the single click
    // on the guest button.
    ASSERT_EQ(auth->calls.size(), 3u);
    EXPECT_EQ(auth->calls[2].second, "Wanderer");
    EXPECT_EQ(prefs::Preferences::Instance()->GetString("GuestUserName"), "Wanderer");
}

TEST_F(AuthenticationScreenTest, WebViewAndWalletEventLoginsSendTheirTokensWithTheirPrefixes) {
    OpenLogin();
    prefs::Preferences::Instance()->SetInt("ConsentGiven", 1);
    // Keeps the screen in place: each login is refused, so four can be sent one after another from
    // the same screen.
    auth->succeed = false;
    OAuthTokenResponse token;
    // Both tokens contain the word SECRET, so one search of the log at the end covers them
    // together.
    token.access_token = "ACCESS-SECRET";
    token.id_token = "ID-SECRET";
    token.expires_in = 3600;
    token.token_type = "Bearer";

    ASSERT_TRUE(Click("BottomArea/KavrinButton"));
    EXPECT_EQ(kavrinView->starts, 1);
    // The buttons go off as soon as the web view starts, before the service is called.
    EXPECT_EQ(UsableLoginButtons(), 0);
    // A web view that ends in an error gives the buttons back and sends nothing to the service.
    kavrinView->Fail(7, "closed by the player");
    EXPECT_EQ(UsableLoginButtons(), 8);
    // The button for creating an account starts the same web view as the login button, hence the
    // second start.
    ASSERT_TRUE(Click("BottomArea/KavrinCreateAccountButton"));
    EXPECT_EQ(kavrinView->starts, 2);
    kavrinView->Finish(token);
    // This click lands only if the refused login before it has already given the buttons back.
    ASSERT_TRUE(Click("BottomArea/CarvLoginButton"));
    EXPECT_EQ(carvView->starts, 1);
    carvView->Finish(token);
    bus().Invoke(KavrinLoginEvent{json::Text("{\"access_token\":\"W\"}")});
    bus().Invoke(CarvLoginEvent{json::Text("{\"authType\":1}")});
    Step();

    // Two finished web views and two events make four calls; the web view that failed added none.
    ASSERT_EQ(auth->calls.size(), 4u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. The rest is parsed as JSON: for "kavrin|" the first 7 characters are dropped. A body
    // that is not JSON makes parse throw and fails the test.
    auto body = [&](std::size_t i, const std::string& prefix) {
        EXPECT_EQ(auth->calls[i].first.rfind(prefix, 0), 0u) << auth->calls[i].first;
        return nlohmann::json::parse(auth->calls[i].first.substr(prefix.size()));
    };
    EXPECT_EQ(auth->calls[0].operation, "kavrin");
    EXPECT_EQ(body(0, "kavrin|")["access_token"], "ACCESS-SECRET");
    EXPECT_EQ(body(0, "kavrin|")["expires_in"], 3600);
    EXPECT_EQ(auth->calls[1].operation, "kavrin") << "the Carv web view signs in as a wallet login";
    EXPECT_EQ(body(1, "carv|")["id_token"], "ID-SECRET");
    // Event payloads are passed on as they came, without a prefix, and here the Carv login has an
    // operation of its own.
    EXPECT_EQ(auth->calls[2].operation, "kavrin");
    EXPECT_EQ(auth->calls[2].first, "{\"access_token\":\"W\"}");
    EXPECT_EQ(auth->calls[3].operation, "carv");
    EXPECT_EQ(auth->calls[3].first, "{\"authType\":1}");
    // No user name goes with any of these logins.
    for (const auto& call : auth->calls)
        EXPECT_EQ(call.second, "");
    EXPECT_EQ(UsableLoginButtons(), 8) << "refused logins give the buttons back";
    EXPECT_FALSE(logs.Contains(log::Level::Info, "SECRET")) << logs.Text();
    // Searched with its quotes, since a bare W could turn up in any log line.
    EXPECT_FALSE(logs.Contains(log::Level::Info, "\"W\""));

    // The wallet client's loading events switch the buttons off and its error on again.
    bus().Invoke(KavrinLoadCredentialsEvent{});
    EXPECT_EQ(UsableLoginButtons(), 0);
    bus().Invoke(KavrinErrorEvent{});
    EXPECT_EQ(UsableLoginButtons(), 8);
    bus().Invoke(CarvLoginLoadCredentialsEvent{});
    EXPECT_EQ(UsableLoginButtons(), 0);
    EXPECT_TRUE(
        logs.Contains(log::Level::Info, "AuthenticationScreen CarvLoginLoadCredentialsEvent"));

    auth->succeed = true;
    // The buttons are still off from the loading event above. A login event from the bus does not
    // depend on them and goes through all the same.
    bus().Invoke(CarvLoginEvent{json::Text("{\"authType\":1}")});
    ASSERT_TRUE(RunUntil([&] { return PregameActive(); }));
    // Only the kind of login that succeeded is marked, although Kavrin logins were tried before
    // it.
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt("CarvLogin"), 1);
    EXPECT_EQ(prefs::Preferences::Instance()->GetInt("KavrinLogin"), 0);
}

TEST_F(AuthenticationScreenTest, ConsentIsAskedUntilGivenAndGivingItStartsAnalyticsOnce) {
    // Counts over all three logins and is never reset: 0 after consent is declined, 1 after it is
    // given and still 1 after the last login.
    int started = 0;
    bus().Keep(
        bus().Connect<AfterCloudServicesEvent>([&](const AfterCloudServicesEvent&) { ++started; }));
    // Declining has to come first. It stores a 0, and the second round then shows that a stored 0
    // is asked about again; after a given consent there would be no popup to wait for.
    for (bool consent : {false, true}) {
        OpenLogin();
        bus().Invoke(KavrinLoginEvent{json::Text("{}")});
        Step();
        ASSERT_TRUE(Shown(screen->_confirmAnalyticsPopup)) << consent;
        ASSERT_TRUE(Toggle("ConsentPopup/AnalyticsToggle", consent));
        ASSERT_TRUE(Click("ConsentPopup/ContinueButton"));
        ASSERT_TRUE(RunUntil([&] { return PregameActive(); }));
        // The default of -1 tells a stored 0 from a value that was never written.
        EXPECT_EQ(prefs::Preferences::Instance()->GetInt("ConsentGiven", -1), consent ? 1 : 0);
        EXPECT_EQ(started, consent ? 1 : 0);
    }
    OpenLogin();
    bus().Invoke(KavrinLoginEvent{json::Text("{}")});
    // Nothing answers a popup here, so reaching the pregame screen shows that none was waiting.
    ASSERT_TRUE(RunUntil([&] { return PregameActive(); }));
    EXPECT_EQ(started, 1) << "a stored consent asks nothing and raises nothing";
    auto pregame = std::dynamic_pointer_cast<testing::TestScreen>(ui->ActiveScreen());
    ASSERT_TRUE(pregame);
    EXPECT_EQ(pregame->opens, 1);
}

TEST_F(AuthenticationScreenTest, WithoutAPregameScreenTheLoginScreenStaysUsable) {
    // Cleared before OpenLogin, because the scene builder reads it when the login scene is built.
    pregameData = nullptr;
    OpenLogin();
    // Rules out the consent popup as the reason for staying on the login screen.
    prefs::Preferences::Instance()->SetInt("ConsentGiven", 1);
    bus().Invoke(KavrinLoginEvent{json::Text("{}")});
    // There is no condition to wait for when nothing should happen, so a few frames are run to
    // give a wrong handover time to show.
    Step(5);
    EXPECT_FALSE(screen->IsDestroyed());
    EXPECT_EQ(ui->ActiveScreen(), std::static_pointer_cast<IUIScreen>(screen));
    EXPECT_EQ(UsableLoginButtons(), 8);
}

TEST_F(AuthenticationScreenTest, TheHiddenSelectorNeedsThreeTapsWithinASecondInTheEditorOnly) {
    engine().application().isEditor = true;
    OpenLogin();
    std::vector<std::shared_ptr<ServerSettings>> changed;
    bus().Keep(bus().Connect<ServerSettingsChangedEvent>(
        [&](const ServerSettingsChangedEvent& e) { changed.push_back(e.ServerSettings); }));
    const std::string button = "DevelopChangeServer/ServerSettingsButton";

    // The taps come at about 0, 0.5 and 1.1 seconds. The third is more than a second after the
    // first, so it starts a new count, which is why ClickCount ends at 1.
    ASSERT_TRUE(Click(button));
    StepSeconds(0.5);
    ASSERT_TRUE(Click(button));
    StepSeconds(0.6);
    ASSERT_TRUE(Click(button));
    Step(2);
    EXPECT_FALSE(Shown(screen->_serverSettingsObject)) << "the third tap came too late";
    EXPECT_EQ(screen->ClickCount(), 1);

    // Lets the late tap's count run out, so it cannot help the next three. Those come at about 0,
    // 0.3 and 0.6 seconds, all within one second.
    StepSeconds(1.5);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Click(button));
        StepSeconds(0.3);
    }
    EXPECT_TRUE(Shown(screen->_serverSettingsObject));

    ASSERT_TRUE(Do(driver.SetValue(std::string(Root) + "ServerSettings/ServerDropdown", "Local")));
    EXPECT_EQ(settings->GetHostType(), ServerSettings::HostType::Local);
    EXPECT_EQ(settings->Scheme(), "http");
    // The change is made in the registered object itself: the registry and the event both still
    // give the same pointer, so code holding it sees the new host.
    EXPECT_EQ(data::SettingsRegistry::Shared().Get<ServerSettings>(), settings);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], settings);
    EXPECT_EQ(screen->_gameVersionText->text(),
              "GORVANE " + device::ApplicationVersion() + "-(Local)");
}

TEST_F(AuthenticationScreenTest, AShippedBuildCannotReachTheServerSelector) {
    engine().application().isEditor = false;
    OpenLogin();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Click("DevelopChangeServer/ServerSettingsButton"));
    Step(5);
    EXPECT_FALSE(Shown(screen->_serverSettingsObject));
    EXPECT_EQ(screen->ClickCount(), 0);
    int changes = 0;
    bus().Keep(bus().Connect<ServerSettingsChangedEvent>(
        [&](const ServerSettingsChangedEvent&) { ++changes; }));
    // Sets the control directly, past the hidden panel, so the screen's handling of the change
    // must itself refuse outside the editor. Index 0 is Local; a change that got through would
    // show instead of Staging.
    screen->_serverSettingsDropDown->SetValue(0);
    EXPECT_EQ(settings->GetHostType(), ServerSettings::HostType::Staging);
    EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace gorvane
