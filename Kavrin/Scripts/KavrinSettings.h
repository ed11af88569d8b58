#pragma once
// The wallet client's settings: set on the manager before Initialize (by the scene builder or the
// composition root) and read by every part of the client. Never logged.
#include <memory>
#include <string>

#include "Kavrin/Plugins/BrowserTab.h"
#include "Platform/Json/Enum.h"

namespace gorvane::ui {
class Label;
}

namespace gorvane::kavrin {

GORVANE_JSON_ENUM(Environment, EDITOR = 0, PRODUCTION = 1);
GORVANE_JSON_ENUM(LoginBehavior, SLIDEOUT = 0, POPUP = 1);
GORVANE_JSON_ENUM(BackgroundFilter, BLUR = 0, DARKEN = 1, None = 2);

// True when the engine runs as the editor (the development build's EDITOR environment).
bool IsDevelopmentEditorRun();

struct KavrinSettings {
    Environment _environment = Environment::PRODUCTION;
    LoginBehavior _loginMode = LoginBehavior::SLIDEOUT;
    bool _enableLogging = true;
    BackgroundFilter _backgroundFilter = BackgroundFilter::DARKEN;
    std::string _kavrinApiUrl = "https://api.kavrin.example";
    std::string _clientId;
    std::string _redirectUrl;
    std::string _scheme = "kavrin";
    std::string _apiKey;
    std::shared_ptr<ui::Label> _debugText;
    // The deployment's identity provider (serves the OpenID configuration and the token
    // endpoint) and the audience of the wallet sign-in, the PIN pages and the slide-out page.
    std::string DOMAIN = "https://auth.kavrin.example";
    std::string AUDIENCE = "https://auth.kavrin.example";
    std::string PIN_CODE_URL = "https://pin.kavrin.example";
    std::string IFRAME_URL = "https://wallet.kavrin.example";
    // Accept plain http for a loopback host (the local stand-in of the service); off in a
    // deployment.
    bool _allowLoopbackHttp = false;
    // The Carv sign-in (configuration of the deployment; never logged or stored). The client
    // secret is supplied at deployment; without it the Carv code exchange is refused.
    std::string _carvClientId;
    std::string _carvClientSecret;
    std::string _carvAuthorizeUrl = "https://auth.carv.example/auth/authorize";
    std::string _carvTokenUrl = "https://oauth.carv.example/oauth2/token";
    std::string _carvRedirectUri = "http://127.0.0.1:8080/carv/auth/callback";
    // Where sign-in and PIN pages open; none: they cannot open (logged).
    std::shared_ptr<BrowserTab> _browserTab;

    LoginBehavior LoginMode() const { return _loginMode; }
    Environment GetEnvironment() const { return _environment; }
    // Throws std::invalid_argument for a configuration the client cannot run with.
    void ValidateConfiguration() const;
};

}  // namespace gorvane::kavrin
