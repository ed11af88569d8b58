/*
 * Runs the login screen: it passes e-mail, guest and OAuth sign-ins to the authentication service
 * and then hands over to the pregame screen. Setup wires widgets, events and web views. A sign-in
 * locks the buttons, awaits the service and asks Alive before it touches a widget again. Logins
 * that throw end in HandleLoginFailure, which unlocks the buttons; successful ones meet in
 * CheckConsentAndEnterGame, which settles the analytics consent before OpenPregameLoadingAsync
 * opens the next screen. The hidden server selector works beside this, driven by clicks counted in
 * Update.
 */
#include "UI/Authentication/AuthenticationScreen.h"

#include <exception>
#include <functional>
#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Kavrin/Scripts/KavrinEvents.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Device/Device.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Text/Format.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/IUIService.h"
#include "core/UI/ScreenSpec.h"

namespace gorvane {

namespace {

// This helper and those below accept a null widget, so a scene may leave one out without each
// handler having to check.
void SetActive(const std::shared_ptr<engine::GameObject>& object, bool active) {
    if (object)
        object->SetActive(active);
}

void SetActive(const std::shared_ptr<ui::Label>& label, bool active) {
    if (label && label->gameObject())
        label->gameObject()->SetActive(active);
}

void SetInteractable(const std::shared_ptr<ui::Button>& button, bool interactable) {
    if (button)
        button->SetInteractable(interactable);
}

// A missing field reads as empty text, which the login and sign-up checks treat like a field left
// blank.
std::string TextOf(const std::shared_ptr<ui::InputField>& field) {
    return field ? field->text() : std::string();
}

}  // namespace

AuthenticationScreen::AuthenticationScreen() {
    // Update times the clicks on the hidden server button, so the screen asks for updates from the
    // start.
    EnableUpdate();
}

// Asked after each await on the service or the screen manager, since the screen can be destroyed
// while the call is running.
bool AuthenticationScreen::Alive() const {
    return !IsDestroyed();
}

// ---------------------------------------------------------------------------------------------
// Screen operations

void AuthenticationScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    _authenticationService = services::GetService<IAuthenticationService>();
    // Without the event bus or the authentication service the rest is skipped: no button gets its
    // handler and no stored login is filled in.
    if (!_eventService || !_authenticationService)
        return;

    InitializeAnalyticsOnScreen(ScreensRecorded::authentication);
    // Setup can run more than once. The event and web view listeners are dropped and added anew
    // each time, but the button handlers are added once; a second set would, for example, count
    // each click on the hidden server button twice.
    if (!_wired) {
        _wired = true;
        WireButtons();
    }

    // Set up again, the screen listens once.
    _listeners.RemoveAll();
    _listeners.Listen<LoginErrorEvent>(*this, &AuthenticationScreen::HandleLoginErrorEvent);
    _listeners.Listen<KavrinLoginEvent>(*this, &AuthenticationScreen::HandleKavrinLoginEvent);
    _listeners.Listen<KavrinLoadCredentialsEvent>(
        *this, &AuthenticationScreen::HandleKavrinLoadCredentialsEvent);
    _listeners.Listen<KavrinErrorEvent>(*this, &AuthenticationScreen::HandleKavrinErrorEvent);
    _listeners.Listen<CarvLoginEvent>(*this, &AuthenticationScreen::HandleCarvLoginEvent);
    _listeners.Listen<CarvLoginLoadCredentialsEvent>(
        *this, &AuthenticationScreen::HandleCarvLoginLoadCredentialsEvent);
    WireWebViews();

    // When nothing is registered, the settings the screen already holds stay in use. This has to
    // come before the two calls below, which both read _serverSettings.
    if (auto registered = data::SettingsRegistry::Shared().Get<ServerSettings>())
        _serverSettings = std::move(registered);
    InitializeDropDowns();
    ShowServerAndVersion();

    auto preferences = prefs::Preferences::Instance();
    // Only a stored 1 fills in the fields; a missing key counts as not remembered.
    const bool remember = preferences->GetInt(RememberMeOptionKey, 0) == 1;
    if (_rememberMeToggle)
        _rememberMeToggle->SetIsOnWithoutNotify(remember);
    if (remember) {
        if (_loginUserName)
            _loginUserName->SetTextWithoutNotify(preferences->GetString(UserEmailKey, ""));
        // The password comes from the secure store, unlike the e-mail, which is kept in the
        // ordinary preferences. EmailConnectAsync writes them to the same two places.
        if (_loginPassword)
            _loginPassword->SetTextWithoutNotify(
                prefs::SecureStore::Instance()->GetString(UserPasswordKey, ""));
    }

    InputTextFieldCharacterLimitSetter();
    // EmailRegistrationAsync overwrites this label with its result, so the success text the scene
    // gave it is kept aside.
    if (_afterSignUpConfirmationText)
        _afterSignUpText = _afterSignUpConfirmationText->text();
}

void AuthenticationScreen::Open() {
    UIScreen::Open();
    if (_eventService)
        _eventService->Invoke(FinishedLoadingEvent(true, ScreensRecorded::none, 0));
}

void AuthenticationScreen::Dispose() {
    // Covers the three kinds of listeners that can be ended: events, web views and the consent
    // button. Logins still running are not cancelled; they stop at their next Alive check.
    _listeners.RemoveAll();
    UnwireWebViews();
    _continueListener.End();
}

void AuthenticationScreen::WireButtons() {
    // The handlers hold the screen weakly. A strong pointer would form a cycle, as the screen
    // holds the buttons and the buttons hold their handlers.
    std::weak_ptr<AuthenticationScreen> weak =
        std::static_pointer_cast<AuthenticationScreen>(shared_from_this());
    // Turns a member function into a click handler that does nothing once the screen is gone or
    // marked destroyed. Both are checked, because a destroyed screen can still be held by someone.
    auto call = [weak](void (AuthenticationScreen::*method)()) {
        return std::function<void()>([weak, method] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                ((*self).*method)();
        });
    };
    auto wire = [](const std::shared_ptr<ui::Button>& button, UIAudioNames sound,
                   std::function<void()> action) {
        if (button)
            AddButtonSounds::SetupButtonAudio(button, sound, std::move(action));
    };
    using Screen = AuthenticationScreen;
    const auto common = UIAudioNames::CommonButtonClick;
    const auto confirm = UIAudioNames::ConfirmButtonClick;
    wire(_confirmLoginButton, confirm, call(&Screen::HandleEmailConnectClick));
    wire(_signUpButton, common, call(&Screen::HandleEmailRegistrationClick));
    wire(_guestLoginButton, common, call(&Screen::HandleGuestConnectClick));
    // These three only express the wish to play as a guest and may open the name popup first; the
    // popup's own button, wired above, connects directly.
    for (const auto& button : {_guestLoginAltButton, _guestSignUpAltButton, _playAsGuestButton})
        wire(button, confirm, call(&Screen::HandlePlayAsGuestClick));
    for (const auto& button : {_kavrinButton, _kavrinCreateAccountButton})
        wire(button, common, call(&Screen::HandleKavrinClick));
    // HandleCarvLoginClick has two overloads; this type picks the one without a token, which
    // starts the web view. The other receives the token at the end.
    void (Screen::*carv)() = &Screen::HandleCarvLoginClick;
    wire(_carvLoginButton, common, call(carv));
    wire(_loginButton, common, call(&Screen::HandleLoginClick));
    for (const auto& button : {_closeLoginScreenButton, _singupCloseButton})
        wire(button, common, call(&Screen::HandleCloseLoginClick));
    wire(_singupButton, common, call(&Screen::HandleSingupClick));
    wire(_backToLoginFromSingupButton, common, call(&Screen::HandleBackToLoginFromSingupClick));

    if (_serverSettingsDropDown)
        Hold(_serverSettingsDropDown->onValueChanged.AddListener([weak](int index) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleServerSettingsValueChanged(index);
        }));
    if (_serverSettingsButton)
        Hold(_serverSettingsButton->onClick.AddListener(
            call(&Screen::HandleOpenServerSettingsClick)));
}

void AuthenticationScreen::WireWebViews() {
    // Dropping the old listeners first keeps a repeated Setup from handling one finished sign-in
    // twice.
    UnwireWebViews();
    std::weak_ptr<AuthenticationScreen> weak =
        std::static_pointer_cast<AuthenticationScreen>(shared_from_this());
    // Both web views share this handler, since an error in either one only has to unlock the
    // buttons.
    auto onError = [weak](std::int64_t code, const std::string& message) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleOAuthLoginError(code, message);
    };
    if (_kavrinWebView) {
        _webViewListeners +=
            _kavrinWebView->OnAuthenticationFinished().Add([weak](const OAuthTokenResponse& t) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleKavrinLoginClick(t);
            });
        _webViewListeners += _kavrinWebView->OnAuthenticationError().Add(onError);
    }
    if (_carvWebView) {
        _webViewListeners +=
            _carvWebView->OnAuthenticationFinished().Add([weak](const OAuthTokenResponse& t) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleCarvLoginClick(t);
            });
        _webViewListeners += _carvWebView->OnAuthenticationError().Add(onError);
    }
}

void AuthenticationScreen::UnwireWebViews() {
    _webViewListeners.RemoveAll();
}

// Locks or unlocks the buttons that start a sign-in or sign-up. Buttons that merely switch panels
// are left out, and so is _guestSignUpAltButton, which the guest login switches by itself.
void AuthenticationScreen::SetInteractableButtons(bool enable) {
    for (const auto& button :
         {_confirmLoginButton, _guestLoginButton, _guestLoginAltButton, _signUpButton,
          _playAsGuestButton, _kavrinButton, _kavrinCreateAccountButton, _carvLoginButton})
        SetInteractable(button, enable);
}

void AuthenticationScreen::InputTextFieldCharacterLimitSetter() {
    for (const auto& field : {_signUpUserName, _guestUsername})
        if (field)
            field->SetCharacterLimit(_characterLimit);
}

// ---------------------------------------------------------------------------------------------
// Panels

void AuthenticationScreen::HandleLoginClick() {
    // The hidden server button goes away with the main area, so the selector cannot be called up
    // from the login panel.
    SetActive(_bottomArea, false);
    SetActive(_develpChangeServer, false);
    SetActive(_loginCountainer, true);
}

void AuthenticationScreen::HandleCloseLoginClick() {
    // The close buttons of both panels lead here, so both panels are hidden, whichever was open.
    SetActive(_bottomArea, true);
    SetActive(_develpChangeServer, true);
    SetActive(_loginCountainer, false);
    SetActive(_singupCountainer, false);
}

void AuthenticationScreen::HandleSingupClick() {
    // The main area is left alone: HandleLoginClick has already hidden it by the time this button
    // can be seen.
    SetActive(_singupCountainer, true);
    SetActive(_loginCountainer, false);
}

void AuthenticationScreen::HandleBackToLoginFromSingupClick() {
    SetActive(_singupCountainer, false);
    SetActive(_loginCountainer, true);
}

// ---------------------------------------------------------------------------------------------
// E-mail login and sign-up

void AuthenticationScreen::HandleEmailConnectClick() {
    // Nobody waits for the task, so EmailConnectAsync has to show its failures on the screen
    // itself.
    EmailConnectAsync().Forget();
}

tasks::Task<void> AuthenticationScreen::EmailConnectAsync() {
    // Locked before the first check, so a second click cannot start another login. The early exits
    // below unlock the buttons again; after a success they stay locked while the screen hands
    // over.
    SetInteractableButtons(false);
    const std::string email = TextOf(_loginUserName);
    const std::string password = TextOf(_loginPassword);
    if (email.empty() || password.empty()) {
        ShowLoginFailureText(EmailAndPasswordRequiredText);
        SetInteractableButtons(true);
        co_return;
    }

    // Stored before the login is tried, so Setup can fill the fields in again even if this attempt
    // fails.
    const bool remember = _rememberMeToggle && _rememberMeToggle->isOn();
    auto preferences = prefs::Preferences::Instance();
    preferences->SetInt(RememberMeOptionKey, remember ? 1 : 0);
    if (remember) {
        preferences->SetString(UserEmailKey, email);
        prefs::SecureStore::Instance()->SetString(UserPasswordKey, password);
    }
    SetActive(_incorrectEmailOrPassword, false);

    // The local copy keeps the service alive across the await and makes sure that IsLoggedIn below
    // is asked of the service that did the login.
    std::shared_ptr<IAuthenticationService> service = _authenticationService;
    auto login = service->LoginWithEmailAndPasswordAsync(email, password);
    // Try turns a failed login into an Outcome, so the failure can be tested and shown here
    // instead of leaving the coroutine as an exception.
    const tasks::Outcome<void> loggedIn = co_await tasks::Try(login);
    if (!Alive())
        co_return;
    if (!loggedIn) {
        HandleLoginFailure(loggedIn.Message(), false);
        co_return;
    }
    // A call that ends without an error is not yet a login; the service has to confirm it.
    if (!service->IsLoggedIn()) {
        SetActive(_incorrectEmailOrPassword, true);
        SetInteractableButtons(true);
        co_return;
    }
    CheckConsentAndEnterGame("HandleEmailConnectClick");
}

void AuthenticationScreen::HandleEmailRegistrationClick() {
    EmailRegistrationAsync().Forget();
}

tasks::Task<void> AuthenticationScreen::EmailRegistrationAsync() {
    SetInteractableButtons(false);
    IAuthenticationService::Variables extraVars{{"referral", TextOf(_referralCode)}};
    const std::string email = TextOf(_signUpEmail);
    const std::string userName = TextOf(_signUpUserName);
    const std::string password = TextOf(_signUpPassword);
    // Shows the reason in the sign-up panel and unlocks the buttons. Both refusals return before
    // the service is called.
    auto refuse = [this](const char* message) {
        if (_errorOnSignUp)
            _errorOnSignUp->SetText(message);
        SetInteractableButtons(true);
    };
    // Two blank passwords match and get past this check; the next one refuses them. A password
    // typed only once is reported as a mismatch.
    if (password != TextOf(_signUpRePassword)) {
        refuse(PasswordsDoNotMatchText);
        co_return;
    }
    if (email.empty() || userName.empty() || password.empty()) {
        refuse(SignUpFieldsRequiredText);
        co_return;
    }
    if (_errorOnSignUp)
        _errorOnSignUp->SetText("");

    auto signUp = _authenticationService->RegisterWithEmailAndPasswordAsync(
        email, password, userName, std::move(extraVars));
    tasks::Outcome<std::string> signedUp = co_await tasks::Try(signUp);
    // Folds both outcomes into one text: the service's answer, or the error message if the call
    // failed.
    const std::string result = signedUp ? *signedUp : signedUp.Message();
    if (!signedUp)
        log::Warning("AuthenticationScreen: the sign-up did not complete: {}", result);
    if (!Alive())
        co_return;
    // Only an answer equal to SuccessResult shows the kept success text. Anything else, be it a
    // refusal by the service or an error, is shown word for word.
    if (_afterSignUpConfirmationText)
        _afterSignUpConfirmationText->SetText(result == SuccessResult ? _afterSignUpText : result);
    SetActive(_afterSignUp, true);
    SetInteractableButtons(true);
}

// ---------------------------------------------------------------------------------------------
// Guest

void AuthenticationScreen::HandlePlayAsGuestClick() {
    // The key is set after a confirmed guest login, so the name popup appears until one has
    // succeeded on this device.
    if (prefs::Preferences::Instance()->GetInt(GuestLoginActivatedKey, 0) == 1) {
        HandleGuestConnectClick();
        return;
    }
    SetActive(_guestPopup, true);
}

void AuthenticationScreen::HandleGuestConnectClick() {
    GuestConnectAsync().Forget();
}

tasks::Task<void> AuthenticationScreen::GuestConnectAsync() {
    // A device that signed in as a guest before goes straight to the connect with an empty field;
    // it asks for the name it chose then, so that a server that has to make the account again
    // (the embedded world starts afresh on every run) names it as before.
    std::string name = TextOf(_guestUsername);
    // Without a typed or a stored name, an empty one goes to the service.
    if (name.empty())
        name = prefs::Preferences::Instance()->GetString(GuestUserNameKey, "");
    SetInteractableButtons(false);
    if (!name.empty())
        prefs::Preferences::Instance()->SetString(GuestUserNameKey, name);
    // Needed for _guestSignUpAltButton, which SetInteractableButtons does not cover; the other two
    // are already locked by the call above.
    for (const auto& button : {_guestSignUpAltButton, _guestLoginAltButton, _guestLoginButton})
        SetInteractable(button, false);

    std::shared_ptr<IAuthenticationService> service = _authenticationService;
    auto login = service->LoginWithDeviceIdAsync(device::DeviceUniqueIdentifier(), name);
    const tasks::Outcome<void> loggedIn = co_await tasks::Try(login);
    if (!Alive())
        co_return;
    if (!loggedIn) {
        HandleLoginFailure(loggedIn.Message(), true);
        co_return;
    }
    // Undoes the locking by hand, including the button outside the common set, and shows the main
    // area so that the player can try again.
    if (!service->IsLoggedIn()) {
        SetInteractableButtons(true);
        SetInteractable(_guestSignUpAltButton, true);
        SetActive(_bottomArea, true);
        co_return;
    }
    // Written only now, so a failed first attempt does not make the next click skip the name
    // popup.
    prefs::Preferences::Instance()->SetInt(GuestLoginActivatedKey, 1);
    CheckConsentAndEnterGame("HandleGuestConnectClick");
}

// ---------------------------------------------------------------------------------------------
// Wallet and Carv

void AuthenticationScreen::HandleKavrinClick() {
    // The buttons stay locked while the web view is at work. It answers with a token, which goes
    // on to the login, or with an error, which HandleOAuthLoginError uses to unlock them.
    SetInteractableButtons(false);
    if (!_kavrinWebView) {
        log::Error("AuthenticationScreen: the wallet sign-in is not set up");
        SetInteractableButtons(true);
        return;
    }
    _kavrinWebView->StartAuthentication();
}

void AuthenticationScreen::HandleCarvLoginClick() {
    SetInteractableButtons(false);
    if (!_carvWebView) {
        log::Error("AuthenticationScreen: the Carv sign-in is not set up");
        SetInteractableButtons(true);
        return;
    }
    // From here the flow goes on in the overload below, once the web view has a token.
    _carvWebView->StartAuthentication();
}

void AuthenticationScreen::HandleKavrinLoginClick(const OAuthTokenResponse& token) {
    log::Info("HandleKavrinLoginClick");
    // The prefix goes in front of the token's JSON text, so the receiver can tell where the
    // credentials came from.
    LoginWithKavrin(KavrinPrefix + token.ToJsonText()).Forget();
}

void AuthenticationScreen::HandleCarvLoginClick(const OAuthTokenResponse& token) {
    log::Info("HandleCarvLoginClick");
    // Takes the same way as the other web view's token, through LoginWithKavrin; only the prefix
    // differs.
    LoginWithKavrin(CarvPrefix + token.ToJsonText()).Forget();
}

void AuthenticationScreen::HandleOAuthLoginError(std::int64_t errorCode,
                                                 const std::string& errorMessage) {
    log::Info("HandleOAuthLoginError" + errorMessage + " " + std::to_string(errorCode));
    SetInteractableButtons(true);
}

void AuthenticationScreen::HandleKavrinLoadCredentialsEvent() {
    log::Info("AuthenticationScreen KavrinLoadCredentialsEvent");
    // Credentials are being loaded outside this screen. The matching login event or
    // HandleKavrinErrorEvent follows up on it.
    SetInteractableButtons(false);
}

void AuthenticationScreen::HandleCarvLoginLoadCredentialsEvent() {
    log::Info("AuthenticationScreen CarvLoginLoadCredentialsEvent");
    SetInteractableButtons(false);
}

void AuthenticationScreen::HandleKavrinErrorEvent() {
    log::Info("AuthenticationScreen KavrinErrorEvent");
    SetInteractableButtons(true);
}

void AuthenticationScreen::HandleKavrinLoginEvent(const KavrinLoginEvent& event) {
    // Credentials that arrive by event are passed on unchanged, without the prefix that the web
    // view tokens get.
    LoginWithKavrin(event.Credentials.Str()).Forget();
}

void AuthenticationScreen::HandleCarvLoginEvent(const CarvLoginEvent& event) {
    SetInteractableButtons(false);
    LoginWithCarvLogin(event.Credentials.Str()).Forget();
}

tasks::Task<void> AuthenticationScreen::LoginWithKavrin(std::string credentials) {
    SetInteractableButtons(false);
    std::shared_ptr<IAuthenticationService> service = _authenticationService;
    if (!service)
        co_return;
    auto login = service->LoginWithKavrinAsync(std::move(credentials), "");
    // The login task is moved into FinishCustomLogin, which awaits it and does what both custom
    // logins have in common. They differ in the service call, the preference key and the name
    // given to analytics.
    auto finish = FinishCustomLogin(std::move(login), service, KavrinLoginKey, "LoginWithKavrin");
    co_await finish;
}

tasks::Task<void> AuthenticationScreen::LoginWithCarvLogin(std::string credentials) {
    std::shared_ptr<IAuthenticationService> service = _authenticationService;
    if (!service)
        co_return;
    auto login = service->LoginWithCarvLoginAsync(std::move(credentials), "");
    auto finish = FinishCustomLogin(std::move(login), service, CarvLoginKey, "LoginWithCarvLogin");
    co_await finish;
}

// The parameters are taken by value because a coroutine may resume after the caller's statement
// has ended; a reference to a temporary string made for the key would dangle by then.
tasks::Task<void> AuthenticationScreen::FinishCustomLogin(
    tasks::Task<void> login, std::shared_ptr<IAuthenticationService> service,
    std::string preferenceKey, std::string connectionForm) {
    const tasks::Outcome<void> loggedIn = co_await tasks::Try(login);
    if (!Alive())
        co_return;
    if (!loggedIn) {
        HandleLoginFailure(loggedIn.Message(), false);
        co_return;
    }
    if (!service->IsLoggedIn()) {
        SetInteractableButtons(true);
        co_return;
    }
    // Marks this kind of login as used, and only after the service has confirmed it.
    prefs::Preferences::Instance()->SetInt(preferenceKey, 1);
    CheckConsentAndEnterGame(std::move(connectionForm));
}

// ---------------------------------------------------------------------------------------------
// Failures

void AuthenticationScreen::HandleLoginErrorEvent(const LoginErrorEvent& event) {
    log::Info(logtexts::LoginScreenError + event.Message.Str());
    // Only shows the text; unlocking the buttons is left to the login that is still waiting for
    // its own result.
    ShowLoginFailureText(event.Message.Str());
}

void AuthenticationScreen::ShowLoginFailureText(const std::string& message) {
    if (!_incorrectEmailOrPassword)
        return;
    // Made visible as well as filled, because the label starts hidden and EmailConnectAsync hides
    // it before each attempt.
    SetActive(_incorrectEmailOrPassword, true);
    _incorrectEmailOrPassword->SetText(message);
}

// The common end of logins that threw. The reason is shown twice, in the login panel's label and
// as a popover, since the guest and web view logins can start while that panel is closed.
void AuthenticationScreen::HandleLoginFailure(const std::string& message, bool guest) {
    log::Warning("AuthenticationScreen: the login did not complete: {}", message);
    ShowLoginFailureText(message);
    SetInteractableButtons(true);
    // Gives back what GuestConnectAsync took beyond the common set of buttons.
    if (guest) {
        SetInteractable(_guestSignUpAltButton, true);
        SetActive(_bottomArea, true);
    }
    if (_eventService)
        _eventService->Invoke(SimplePopoverEvent{json::Text(message)});
}

// ---------------------------------------------------------------------------------------------
// Consent and hand-over

void AuthenticationScreen::CheckConsentAndEnterGame(std::string connectionForm) {
    // A stored 0 means never asked or declined, so a player who declined is asked again at the
    // next login. Only a stored consent skips the popup.
    if (prefs::Preferences::Instance()->GetInt(ConsentGivenKey, 0) != 0) {
        OpenPregameLoadingAsync(std::move(connectionForm)).Forget();
        return;
    }
    SetActive(_guestPopup, false);
    SetActive(_confirmAnalyticsPopup, true);
    if (!_continueAnalyticsButton)
        return;
    std::weak_ptr<AuthenticationScreen> weak =
        std::static_pointer_cast<AuthenticationScreen>(shared_from_this());
    // The click comes after this function has returned, so the handler keeps its own copy of
    // connectionForm.
    _continueListener = _continueAnalyticsButton->onClick.AddListener([weak, connectionForm] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleContinueAnalyticsClick(connectionForm);
    });
}

void AuthenticationScreen::HandleContinueAnalyticsClick(const std::string& connectionForm) {
    _continueListener.End();
    // A missing toggle counts as a refusal.
    const bool consent = _analyticsToggle && _analyticsToggle->isOn();
    prefs::Preferences::Instance()->SetInt(ConsentGivenKey, consent ? 1 : 0);
    // Sent only on consent, and after the choice has been stored, so a listener that reads the
    // preference finds the new value.
    if (consent && _eventService)
        _eventService->Invoke(AfterCloudServicesEvent{});
    SetActive(_confirmAnalyticsPopup, false);
    OpenPregameLoadingAsync(connectionForm).Forget();
}

tasks::Task<void> AuthenticationScreen::OpenPregameLoadingAsync(std::string reason) {
    auto ui = services::GetService<IUIService>();
    // With nobody to open the next screen, the player stays here and gets the buttons back.
    if (!ui) {
        SetInteractableButtons(true);
        co_return;
    }
    auto screenSpec = ScreenSpec{_pregameScreenData, false, false};
    auto open = ui->OpenScreenAsync(screenSpec, false, LoadingType::Default, false);
    const tasks::Outcome<std::shared_ptr<IUIScreen>> opened = co_await tasks::Try(open);
    if (!Alive())
        co_return;
    // There are two ways to fail: the call threw, or it returned no screen. The log message below
    // tells them apart.
    if (!opened || !*opened) {
        // Without the next screen this one stays, usable: the screen manager left it dimmed
        // (or hidden) for the opening, so it takes input again here.
        log::Error("AuthenticationScreen: the pregame screen could not be opened: {}",
                   !opened ? opened.Message() : std::string("no such screen"));
        SetVisibility(VisibilityState::Interactable);
        SetInteractableButtons(true);
        co_return;
    }
    // This screen closes only after the next one has opened, so a failed opening leaves the player
    // somewhere to go on from. `reason` names the login that led here.
    SendScreenEndedToAnalytics(ReasonsToEnded::click_button, reason);
    CloseSelf();
}

// ---------------------------------------------------------------------------------------------
// Hidden server selector

void AuthenticationScreen::HandleOpenServerSettingsClick() {
    // Only counts; Update decides whether the clicks came fast enough.
    ++_clickCount;
}

void AuthenticationScreen::Update(float deltaTime) {
    // The time window runs only while there are clicks to judge, so it starts with the first one.
    if (_clickCount <= 0)
        return;
    _tripleClickTime -= deltaTime;
    // When the window runs out, the count goes back to 0 before it is compared below, so clicks
    // spread over a longer time never add up.
    if (_tripleClickTime < 0) {
        _clickCount = 0;
        _tripleClickTime = _tripleClickMaxTime;
    }
    if (_clickCount >= _clicksNeeded)
        SetActive(_serverSettingsObject, true);
}

void AuthenticationScreen::InitializeDropDowns() {
    if (!_serverSettingsDropDown || !_serverSettings)
        return;
    std::vector<ui::OptionData> options;
    // The options follow the order of the enum table, and the index is cast to and from HostType
    // here and in HandleServerSettingsValueChanged. The table therefore has to list the values in
    // order, starting at 0.
    for (const json::EnumEntry& entry : json::EnumTable<ServerSettings::HostType>::Entries)
        options.push_back({std::string(entry.name), nullptr});
    _serverSettingsDropDown->SetOptions(std::move(options));
    // Showing the current host is not a change by the player, so the change handler must not run
    // and announce new settings.
    _serverSettingsDropDown->SetValueWithoutNotify(
        static_cast<int>(_serverSettings->GetHostType()));
}

void AuthenticationScreen::HandleServerSettingsValueChanged(int index) {
    // A switched-off selector changes nothing, whoever sets its value.
    if (!_serverSettings || !_serverSettingsDropDown ||
        !_serverSettingsDropDown->isActiveAndEnabled())
        return;
    // The new host type is set first, because the version text, the registry and the event's
    // listeners all read it from the same settings object.
    _serverSettings->SetHostType(static_cast<ServerSettings::HostType>(index));
    ShowServerAndVersion();
    data::SettingsRegistry::Shared().Register(_serverSettings);
    if (_eventService)
        _eventService->Invoke(ServerSettingsChangedEvent{_serverSettings});
}

void AuthenticationScreen::ShowServerAndVersion() {
    if (!_gameVersionText)
        return;
    std::string version = device::ApplicationVersion();
    // A version 1.2 on a host type named Dev reads "1.2-(Dev)"; without settings the version
    // stands alone.
    if (_serverSettings)
        version += "-(" + std::string(_serverSettings->HostTypeName()) + ")";
    _gameVersionText->SetText(text::Format(GAME_VERSION_FORMAT_TEXT, version));
}

}  // namespace gorvane
