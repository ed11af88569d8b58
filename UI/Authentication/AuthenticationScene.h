#pragma once
// The login screen's scene and the plain stand-in of the pregame screen.
//
// Authentication (root AuthenticationScreen):
//   Title, GameVersionText,
//   BottomArea/{PlayAsGuestButton, LoginButton, KavrinButton, KavrinCreateAccountButton,
//               CarvLoginButton, CarvLoginCreateAccountButton (not shown)},
//   DevelopChangeServer/ServerSettingsButton (the hidden button),
//   ServerSettings/ServerDropdown (the selector, hidden),
//   LoginContainer/{EmailInput, PasswordInput, RememberMeToggle, IncorrectEmailOrPassword,
//                   ConfirmLoginButton, GuestLoginButton, SignUpButton, CloseButton},
//   SignUpContainer/{EmailInput, UserNameInput, PasswordInput, RePasswordInput,
//                    ReferralCodeInput, ErrorText, SignUpButton, GuestButton, BackToLoginButton,
//                    CloseButton, AfterSignUp/ConfirmationText},
//   GuestPopup/{UserNameInput, ConnectButton},
//   ConsentPopup/{Message, AnalyticsToggle, ContinueButton},
//   KavrinWebView, CarvWebView (the OAuth flows)
// Every button has a "Text" label child; every input has "Text" and "Placeholder" children.
//
// Pregame (root PregameScreen): Title, Account.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

struct AuthenticationScenes {
    static constexpr const char* Authentication = "Authentication";
    static constexpr const char* Pregame = "Pregame";
    // Input limits of the e-mail, password and referral inputs (UTF-16 units).
    static constexpr int EmailCharacterLimit = 254;
    static constexpr int PasswordCharacterLimit = 128;
    static constexpr int ReferralCharacterLimit = 32;
};

// Builds the login screen's scene; `pregameScreenData` is the screen it hands over to.
void BuildAuthenticationScene(engine::Scene& scene, std::shared_ptr<ScreenData> pregameScreenData);

// A plain screen standing where the pregame screen goes: it shows who signed in and reports at
// once that it is ready.
void BuildPregameStandInScene(engine::Scene& scene);

}  // namespace gorvane
