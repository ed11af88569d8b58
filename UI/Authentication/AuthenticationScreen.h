#pragma once
// The login screen, the client's first screen: e-mail login with remember-me, e-mail sign-up
// with a referral code, guest login by device id with an optional name, and the wallet and Carv
// logins (through their OAuth web views or the wallet client's login events). After a login it
// asks for analytics consent while none is stored, then opens the pregame screen and closes
// itself. The sign-in work is the authentication service's; this screen only drives it.
//
// The login buttons are switched off from the start of a login until its end (that is what
// keeps two logins from running at once) and stay off once the game is being entered. A login
// that fails, whether refused by the server or failing on the way (no answer, a socket or
// account failure after the authentication), switches them back on and shows the message.
//
// A hidden button, tapped three times within a second, shows a selector of the game-server
// environment. Shipped builds switch the button and the selector off (DisableOnBuild), so a
// client cannot be pointed at another host by a hidden gesture.
//
// The remembered password lives only in the secure credential store ("user_password"); no
// e-mail, password or token is ever logged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Dropdown.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"
#include "UI/Authentication/IOAuthWebView.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class IAuthenticationService;
class ServerSettings;
struct LoginErrorEvent;
struct KavrinLoginEvent;
struct CarvLoginEvent;

class AuthenticationScreen : public UIScreen {
public:
    static constexpr const char* GAME_VERSION_FORMAT_TEXT = "GORVANE {0}";
    static constexpr const char* PasswordsDoNotMatchText = "Passwords do not match";
    // Shown instead of sending a login or sign-up that lacks a required field.
    static constexpr const char* EmailAndPasswordRequiredText =
        "Please enter your e-mail and password";
    static constexpr const char* SignUpFieldsRequiredText =
        "Please enter an e-mail, a user name and a password";
    static constexpr const char* SuccessResult = "success";
    static constexpr const char* KavrinPrefix = "kavrin|";
    static constexpr const char* CarvPrefix = "carv|";

    // Device preferences and secure-store keys of the screen.
    static constexpr const char* RememberMeOptionKey = "remember_me_option";
    static constexpr const char* UserEmailKey = "user_email";
    static constexpr const char* UserPasswordKey = "user_password";  // secure store only
    static constexpr const char* GuestUserNameKey = "GuestUserName";
    static constexpr const char* GuestLoginActivatedKey = "GuestLoginActivated";
    static constexpr const char* KavrinLoginKey = "KavrinLogin";
    static constexpr const char* CarvLoginKey = "CarvLogin";
    static constexpr const char* ConsentGivenKey = "ConsentGiven";

    AuthenticationScreen();

    // ---- editor-set references ----
    // Main area.
    std::shared_ptr<engine::GameObject> _bottomArea;
    std::shared_ptr<ui::Button> _loginButton;
    std::shared_ptr<engine::GameObject> _develpChangeServer;
    // Login panel.
    std::shared_ptr<engine::GameObject> _loginCountainer;
    std::shared_ptr<ui::InputField> _loginUserName;  // the e-mail
    std::shared_ptr<ui::InputField> _loginPassword;
    std::shared_ptr<ui::Toggle> _rememberMeToggle;
    std::shared_ptr<ui::Label> _incorrectEmailOrPassword;
    std::shared_ptr<ui::Button> _confirmLoginButton;
    std::shared_ptr<ui::Button> _closeLoginScreenButton;
    std::shared_ptr<ui::Button> _singupButton;
    // Sign-up panel.
    std::shared_ptr<engine::GameObject> _singupCountainer;
    std::shared_ptr<ui::InputField> _signUpEmail;
    std::shared_ptr<ui::InputField> _signUpUserName;
    std::shared_ptr<ui::InputField> _signUpPassword;
    std::shared_ptr<ui::InputField> _signUpRePassword;
    std::shared_ptr<ui::InputField> _referralCode;
    std::shared_ptr<ui::Label> _errorOnSignUp;
    std::shared_ptr<ui::Button> _signUpButton;
    std::shared_ptr<ui::Button> _backToLoginFromSingupButton;
    std::shared_ptr<ui::Button> _singupCloseButton;
    std::shared_ptr<ui::Button> _guestSignUpAltButton;
    std::shared_ptr<engine::GameObject> _afterSignUp;
    std::shared_ptr<ui::Label> _afterSignUpConfirmationText;
    // Guest.
    std::shared_ptr<ui::InputField> _guestUsername;
    std::shared_ptr<ui::Button> _playAsGuestButton;
    std::shared_ptr<ui::Button> _guestLoginAltButton;
    std::shared_ptr<engine::GameObject> _guestPopup;
    std::shared_ptr<ui::Button> _guestLoginButton;
    // Wallet and Carv.
    std::shared_ptr<ui::Button> _kavrinButton;
    std::shared_ptr<ui::Button> _kavrinCreateAccountButton;
    std::shared_ptr<ui::Button> _carvLoginButton;
    std::shared_ptr<ui::Button> _carvLoginCreateAccountButton;
    std::shared_ptr<IOAuthWebView> _kavrinWebView;
    std::shared_ptr<IOAuthWebView> _carvWebView;
    // Consent.
    std::shared_ptr<engine::GameObject> _confirmAnalyticsPopup;
    std::shared_ptr<ui::Button> _continueAnalyticsButton;
    std::shared_ptr<ui::Toggle> _analyticsToggle;
    // Development.
    std::shared_ptr<ui::Button> _serverSettingsButton;
    std::shared_ptr<engine::GameObject> _serverSettingsObject;
    std::shared_ptr<ui::Dropdown> _serverSettingsDropDown;
    std::shared_ptr<ui::Label> _gameVersionText;
    // Hand-over.
    std::shared_ptr<ScreenData> _pregameScreenData;
    // Replaced at set-up by the registered instance.
    std::shared_ptr<ServerSettings> _serverSettings;
    int _characterLimit = 16;

    // ---- screen operations ----
    void Setup() override;
    void Open() override;
    void Dispose() override;

    // ---- handlers ----
    void HandleEmailConnectClick();
    void HandleEmailRegistrationClick();
    void HandleGuestConnectClick();
    void HandlePlayAsGuestClick();
    void HandleKavrinClick();
    void HandleCarvLoginClick();
    void HandleLoginClick();
    void HandleCloseLoginClick();
    void HandleSingupClick();
    void HandleBackToLoginFromSingupClick();
    void HandleServerSettingsValueChanged(int index);
    void HandleOpenServerSettingsClick();
    // The web views' results.
    void HandleKavrinLoginClick(const OAuthTokenResponse& token);
    void HandleCarvLoginClick(const OAuthTokenResponse& token);
    void HandleOAuthLoginError(std::int64_t errorCode, const std::string& errorMessage);
    // Bus events.
    void HandleLoginErrorEvent(const LoginErrorEvent& event);
    void HandleKavrinLoginEvent(const KavrinLoginEvent& event);
    void HandleKavrinLoadCredentialsEvent();
    void HandleKavrinErrorEvent();
    void HandleCarvLoginEvent(const CarvLoginEvent& event);
    void HandleCarvLoginLoadCredentialsEvent();

    // Switches the login buttons together.
    void SetInteractableButtons(bool enable);

    // The login work; each completes when its login (and the hand-over it starts) has ended.
    tasks::Task<void> LoginWithKavrin(std::string credentials);
    tasks::Task<void> LoginWithCarvLogin(std::string credentials);
    // The end of a wallet or Carv login: a failure or refusal turns the buttons back on; a
    // login stores `preferenceKey` and goes on to the consent check.
    tasks::Task<void> FinishCustomLogin(tasks::Task<void> login,
                                        std::shared_ptr<IAuthenticationService> service,
                                        std::string preferenceKey, std::string connectionForm);
    // After a login: asks for consent while none is stored, then opens the pregame screen.
    void CheckConsentAndEnterGame(std::string connectionForm);
    tasks::Task<void> OpenPregameLoadingAsync(std::string reason);

    // State, for tests and diagnostics.
    int ClickCount() const { return _clickCount; }
    float TripleClickTime() const { return _tripleClickTime; }

protected:
    // The hidden selector's timer.
    void Update(float deltaTime) override;

private:
    tasks::Task<void> EmailConnectAsync();
    tasks::Task<void> EmailRegistrationAsync();
    tasks::Task<void> GuestConnectAsync();
    void HandleContinueAnalyticsClick(const std::string& connectionForm);
    // A login call that failed instead of completing: the buttons come back and the message
    // shows in the failure text and as a simple popover.
    void HandleLoginFailure(const std::string& message, bool guest);
    void ShowLoginFailureText(const std::string& message);

    void InitializeDropDowns();
    void ShowServerAndVersion();
    void InputTextFieldCharacterLimitSetter();
    void WireButtons();
    void WireWebViews();
    void UnwireWebViews();
    bool Alive() const;

    services::ListenerSet _listeners;
    std::shared_ptr<IAuthenticationService> _authenticationService;
    services::EventBus* _eventService = nullptr;

    float _tripleClickMaxTime = 1.0f;
    float _tripleClickTime = 1.0f;
    int _clickCount = 0;
    int _clicksNeeded = 3;

    bool _wired = false;
    // The result panel's own text, shown again after a successful sign-up.
    std::string _afterSignUpText;
    services::Subscription _continueListener;
    services::ListenerSet _webViewListeners;
};

}  // namespace gorvane
