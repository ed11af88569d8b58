#pragma once
// The OAuth sign-in of the desktop build: the sign-in page opens in the system browser (recorded
// as opened when headless) and the provider's answer comes back to a listener on 127.0.0.1,
// which trades the authorization code for the token response at the token endpoint.
//
// A flow: StartAuthentication makes a fresh random state, listens on the redirect port, opens
// "<authorization endpoint>?response_type=code&client_id=..&redirect_uri=..&scope=..&state=..".
// The redirect must carry the same state; its code is posted to the token endpoint
// (grant_type=authorization_code, code, redirect_uri, client_id) and the JSON answer is the token
// response. Every other outcome fails the flow with one of the error codes below; so does a flow
// that has not finished within `_timeoutSeconds` (the player may simply close the browser).
// The listener stays until the next flow starts or the component goes; answers that do not
// belong to the running flow are ignored.
// Neither the code nor a token is ever logged or part of an error message.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Http/RedirectListener.h"
#include "Platform/Tasks/Task.h"
#include "UI/Authentication/IOAuthWebView.h"

namespace gorvane::http {
class HttpClient;
}  // namespace gorvane::http

namespace gorvane {

class BrowserOAuthWebView : public engine::Component, public IOAuthWebView {
public:
    // Error codes of a failed flow.
    static constexpr std::int64_t TimedOutError = 1;
    static constexpr std::int64_t NotConfiguredError = 2;
    static constexpr std::int64_t ListenerError = 3;
    static constexpr std::int64_t DeniedError = 4;
    static constexpr std::int64_t BadRedirectError = 5;
    static constexpr std::int64_t TokenExchangeError = 6;

    // Editor-set configuration of the flow.
    std::string _authorizationEndpoint;
    std::string _tokenEndpoint;
    std::string _clientId;
    std::string _scope;
    // The redirect listener: 127.0.0.1, this port (0: any free port), this path.
    int _redirectPort = 0;
    std::string _redirectPath = "/callback";
    float _timeoutSeconds = 300;

    BrowserOAuthWebView();
    ~BrowserOAuthWebView() override;

    void StartAuthentication() override;
    FinishedEvent& OnAuthenticationFinished() override { return _onFinished; }
    ErrorEvent& OnAuthenticationError() override { return _onError; }

    // A flow is waiting for its answer.
    bool IsRunning() const { return _running; }
    // The redirect URI of the running flow ("" when none).
    const std::string& RedirectUri() const { return _redirectUri; }

protected:
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    void HandleRedirect(std::uint64_t flow, std::string state, std::string code, std::string error,
                        std::string errorDescription);
    tasks::Task<void> ExchangeCodeAsync(std::uint64_t flow, std::string code);
    void Finish(std::uint64_t flow, const OAuthTokenResponse& response);
    void Fail(std::uint64_t flow, std::int64_t code, const std::string& message);
    void StopListening();

    FinishedEvent _onFinished;
    ErrorEvent _onError;
    std::unique_ptr<http::RedirectListener::Claim> _listener;
    std::unique_ptr<http::HttpClient> _http;
    std::uint64_t _flow = 0;
    bool _running = false;
    bool _exchanging = false;
    float _elapsed = 0;
    std::string _state;
    std::string _redirectUri;
};

}  // namespace gorvane
