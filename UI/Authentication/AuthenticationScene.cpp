/*
 * Builds the login screen's object tree in code and stores each widget the screen works with in
 * the matching field of AuthenticationScreen. The small helpers make one kind of widget each, with
 * the child objects it needs, and BuildAuthenticationScene puts them together panel by panel.
 * Apart from the main area, the panels start hidden and are switched by the screen's click
 * handlers. The fields have to be filled before the screen's Setup runs, because Setup wires the
 * widgets it finds there and skips missing ones.
 */
#include "UI/Authentication/AuthenticationScene.h"
#include "UI/Core/ScreenSceneParts.h"

#include <string>
#include <utility>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "UI/Authentication/BrowserOAuthWebView.h"
#include "core/Common/DisableOnBuild.h"

namespace gorvane {

namespace {

using engine::GameObject;

template <class S>
std::shared_ptr<S> AddRoot(std::string name) {
    return scene_parts::AddScreenRoot<S>(std::move(name));
}

// A panel made with `active` false still has its children built and stored; they come into view
// once the screen activates the panel.
std::shared_ptr<GameObject> Panel(GameObject& parent, std::string name, bool active = true) {
    auto panel = GameObject::Create(std::move(name), &parent);
    panel->AddComponent<ui::Image>();
    panel->SetActive(active);
    return panel;
}

// Returns the label, not its object; a caller that wants to hide it goes through gameObject(), as
// with the login error text.
std::shared_ptr<ui::Label> AddLabel(GameObject& parent, std::string name, std::string text = {}) {
    auto label = GameObject::Create(std::move(name), &parent)->AddComponent<ui::Label>();
    label->SetText(std::move(text));
    return label;
}

// The image is the button's target graphic, so both sit on the same object and the caption on a
// child named "Text".
std::shared_ptr<ui::Button> AddButton(GameObject& parent, std::string name, std::string text) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    AddLabel(*object, "Text", std::move(text));
    return button;
}

// The typed text and the hint are two separate labels under the field, and the field is told which
// is which. `characterLimit` is handed to the field as given.
std::shared_ptr<ui::InputField> AddInput(GameObject& parent, std::string name,
                                         std::string placeholder, ui::ContentType type,
                                         int characterLimit) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto field = object->AddComponent<ui::InputField>();
    field->SetTargetGraphic(image);
    field->SetContentType(type);
    field->SetCharacterLimit(characterLimit);
    field->SetTextComponent(AddLabel(*object, "Text"));
    auto hint = AddLabel(*object, "Placeholder", std::move(placeholder));
    field->SetPlaceholder(hint);
    return field;
}

// The check mark is an image of its own below the toggle, apart from the background image that
// serves as target graphic. The first state is set without notifying, so building the scene
// triggers no change handler.
std::shared_ptr<ui::Toggle> AddToggle(GameObject& parent, std::string name, std::string text,
                                      bool on) {
    auto object = GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto toggle = object->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(image);
    toggle->SetGraphic(GameObject::Create("Checkmark", object.get())->AddComponent<ui::Image>());
    toggle->SetIsOnWithoutNotify(on);
    AddLabel(*object, "Label", std::move(text));
    return toggle;
}

std::shared_ptr<BrowserOAuthWebView> AddWebView(GameObject& parent, std::string name) {
    return GameObject::Create(std::move(name), &parent)->AddComponent<BrowserOAuthWebView>();
}

}  // namespace

void BuildAuthenticationScene(engine::Scene&, std::shared_ptr<ScreenData> pregameScreenData) {
    using Limits = AuthenticationScenes;
    auto screen = AddRoot<AuthenticationScreen>("AuthenticationScreen");
    GameObject& root = *screen->gameObject();
    screen->_pregameScreenData = std::move(pregameScreenData);
    // Setup applies this limit to the sign-up and guest name inputs, which are created below with
    // a limit of 0.
    screen->_characterLimit = 16;

    AddLabel(root, "Title", "GORVANE");
    screen->_gameVersionText = AddLabel(root, "GameVersionText");

    // Main area.
    screen->_bottomArea = Panel(root, "BottomArea");
    // HandleLoginClick hides this whole panel while the login or sign-up panel is up, and
    // HandleCloseLoginClick brings it back.
    GameObject& bottom = *screen->_bottomArea;
    screen->_playAsGuestButton = AddButton(bottom, "PlayAsGuestButton", "PLAY AS GUEST");
    screen->_loginButton = AddButton(bottom, "LoginButton", "LOG IN");
    screen->_kavrinButton = AddButton(bottom, "KavrinButton", "LOG IN WITH KAVRIN");
    screen->_kavrinCreateAccountButton =
        AddButton(bottom, "KavrinCreateAccountButton", "CREATE A KAVRIN ACCOUNT");
    screen->_carvLoginButton = AddButton(bottom, "CarvLoginButton", "LOG IN WITH CARV");
    // The screen gives this button no handler, so it is not shown.
    screen->_carvLoginCreateAccountButton =
        AddButton(bottom, "CarvLoginCreateAccountButton", "CREATE A CARV ACCOUNT");
    screen->_carvLoginCreateAccountButton->gameObject()->SetActive(false);

    // The hidden selector of the game-server environment.
    screen->_develpChangeServer = GameObject::Create("DevelopChangeServer", &root);
    // The button sits under an object of its own, so the screen can hide the way to the selector
    // together with the main area.
    auto hiddenObject =
        GameObject::Create("ServerSettingsButton", screen->_develpChangeServer.get());
    auto hiddenImage = hiddenObject->AddComponent<ui::Image>();
    // With an alpha of 0 the image cannot be seen but is still there as the button's target
    // graphic.
    hiddenImage->SetColor({1, 1, 1, 0});
    screen->_serverSettingsButton = hiddenObject->AddComponent<ui::Button>();
    screen->_serverSettingsButton->SetTargetGraphic(hiddenImage);
    // Stays hidden until the screen's Update has counted enough quick clicks on the button above.
    screen->_serverSettingsObject = Panel(root, "ServerSettings", false);
    auto dropdownObject = GameObject::Create("ServerDropdown", screen->_serverSettingsObject.get());
    dropdownObject->AddComponent<ui::Image>();
    // The dropdown gets no options here; InitializeDropDowns fills it from the HostType table.
    screen->_serverSettingsDropDown = dropdownObject->AddComponent<ui::Dropdown>();
    screen->_serverSettingsDropDown->SetCaptionText(AddLabel(*dropdownObject, "Label"));
    // Shipped builds cannot reach the selector.
    root.AddComponent<DisableOnBuild>()->_targets = {screen->_serverSettingsButton,
                                                     screen->_serverSettingsDropDown};

    // Login panel.
    screen->_loginCountainer = Panel(root, "LoginContainer", false);
    // HandleLoginClick opens this panel; its sign-up button swaps it for the sign-up panel and its
    // close button leads back to the main area.
    GameObject& login = *screen->_loginCountainer;
    screen->_loginUserName = AddInput(login, "EmailInput", "E-mail", ui::ContentType::EmailAddress,
                                      Limits::EmailCharacterLimit);
    screen->_loginPassword = AddInput(login, "PasswordInput", "Password", ui::ContentType::Password,
                                      Limits::PasswordCharacterLimit);
    // Only a first value: Setup sets the toggle from the stored preference.
    screen->_rememberMeToggle = AddToggle(login, "RememberMeToggle", "Remember me", false);
    screen->_incorrectEmailOrPassword =
        AddLabel(login, "IncorrectEmailOrPassword", "Incorrect e-mail or password");
    // Hidden until a login fails. ShowLoginFailureText then replaces the text given above with the
    // actual reason.
    screen->_incorrectEmailOrPassword->gameObject()->SetActive(false);
    screen->_confirmLoginButton = AddButton(login, "ConfirmLoginButton", "LOG IN");
    screen->_guestLoginAltButton = AddButton(login, "GuestLoginButton", "PLAY AS GUEST");
    screen->_singupButton = AddButton(login, "SignUpButton", "CREATE AN ACCOUNT");
    screen->_closeLoginScreenButton = AddButton(login, "CloseButton", "X");

    // Sign-up panel.
    screen->_singupCountainer = Panel(root, "SignUpContainer", false);
    // Some children carry the same names as in the login panel, such as EmailInput and
    // PasswordInput, so a search by name has to start at the right panel.
    GameObject& signUp = *screen->_singupCountainer;
    screen->_signUpEmail = AddInput(signUp, "EmailInput", "E-mail", ui::ContentType::EmailAddress,
                                    Limits::EmailCharacterLimit);
    // The 0 is not the final limit: InputTextFieldCharacterLimitSetter puts _characterLimit in its
    // place during Setup.
    screen->_signUpUserName =
        AddInput(signUp, "UserNameInput", "User name", ui::ContentType::Standard, 0);
    screen->_signUpPassword = AddInput(signUp, "PasswordInput", "Password",
                                       ui::ContentType::Password, Limits::PasswordCharacterLimit);
    screen->_signUpRePassword = AddInput(signUp, "RePasswordInput", "Repeat the password",
                                         ui::ContentType::Password, Limits::PasswordCharacterLimit);
    // May stay empty; the sign-up sends whatever is here as its "referral" variable.
    screen->_referralCode = AddInput(signUp, "ReferralCodeInput", "Referral code (optional)",
                                     ui::ContentType::Standard, Limits::ReferralCharacterLimit);
    screen->_errorOnSignUp = AddLabel(signUp, "ErrorText");
    screen->_signUpButton = AddButton(signUp, "SignUpButton", "SIGN UP");
    screen->_guestSignUpAltButton = AddButton(signUp, "GuestButton", "PLAY AS GUEST");
    screen->_backToLoginFromSingupButton =
        AddButton(signUp, "BackToLoginButton", "I HAVE AN ACCOUNT");
    screen->_singupCloseButton = AddButton(signUp, "CloseButton", "X");
    // Shown after a sign-up has succeeded or failed. Setup keeps the text below for the success
    // case; a failure shows its own message in the same label.
    screen->_afterSignUp = Panel(signUp, "AfterSignUp", false);
    screen->_afterSignUpConfirmationText =
        AddLabel(*screen->_afterSignUp, "ConfirmationText",
                 "Your account was created. Log in with your e-mail and password.");

    // Guest name popup.
    screen->_guestPopup = Panel(root, "GuestPopup", false);
    // The name is optional because GuestConnectAsync falls back to the one stored on the device,
    // if there is one. Its limit is set in Setup too.
    screen->_guestUsername = AddInput(*screen->_guestPopup, "UserNameInput", "User name (optional)",
                                      ui::ContentType::Standard, 0);
    screen->_guestLoginButton = AddButton(*screen->_guestPopup, "ConnectButton", "PLAY");

    // Analytics consent.
    screen->_confirmAnalyticsPopup = Panel(root, "ConsentPopup", false);
    GameObject& consent = *screen->_confirmAnalyticsPopup;
    AddLabel(consent, "Message",
             "May Gorvane collect anonymous usage data to improve the game? You can change "
             "your mind at your next login.");
    // Off at the start, so a player who just presses CONTINUE has not agreed to the collection.
    screen->_analyticsToggle = AddToggle(consent, "AnalyticsToggle", "Share usage data", false);
    screen->_continueAnalyticsButton = AddButton(consent, "ContinueButton", "CONTINUE");

    // The OAuth flows (deployment configuration; the hosts are placeholders).
    auto kavrin = AddWebView(root, "KavrinWebView");
    kavrin->_authorizationEndpoint = "https://auth.kavrin.example/authorize";
    kavrin->_tokenEndpoint = "https://auth.kavrin.example/oauth/token";
    kavrin->_clientId = "gorvane-client";
    // In OpenID Connect, openid asks for an ID token and offline_access for a refresh token.
    kavrin->_scope = "openid profile email offline_access";
    // Port and path differ from those of the other web view below, so the two flows do not share a
    // redirect target.
    kavrin->_redirectPort = 8081;
    kavrin->_redirectPath = "/kavrin/auth/callback";
    // WireWebViews listens to the web views stored in the screen; with this field empty, a click
    // on the button would only log an error.
    screen->_kavrinWebView = kavrin;
    auto carv = AddWebView(root, "CarvWebView");
    carv->_authorizationEndpoint = "https://auth.carv.example/auth/authorize";
    carv->_tokenEndpoint = "https://oauth.carv.example/oauth2/token";
    carv->_clientId = "gorvane-client";
    carv->_scope = "carv_id_basic_read email_basic_read";
    carv->_redirectPort = 8080;
    carv->_redirectPath = "/carv/auth/callback";
    screen->_carvWebView = carv;
}

}  // namespace gorvane
