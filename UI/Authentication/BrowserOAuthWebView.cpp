/*
 * Signs a user in through the system browser with the OAuth authorization-code flow.
 * StartAuthentication claims a loopback redirect, opens the authorization address and waits; the
 * redirect arrives on the listener's thread, is posted to the main thread and goes through
 * HandleRedirect to ExchangeCodeAsync, which trades the code for a token. A flow ends in Finish or
 * Fail, which raise the matching event. The flow number ties late callbacks to the attempt that
 * started them, while _running lets an attempt report at most one result.
 */
#include "UI/Authentication/BrowserOAuthWebView.h"

#include <exception>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "Platform/Engine/Engine.h"
#include "Platform/Http/Http.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Http/OpenUrl.h"
#include "Platform/Http/RedirectListener.h"
#include "Platform/Json/Json.h"
#include "Platform/Json/JsonError.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Text/Hex.h"

namespace gorvane {

namespace {

// 32 random hexadecimal digits.
std::string RandomState() {
    std::random_device random;
    std::string state;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t value = random();
        // Eight digits come from each 32-bit draw, shifts 0 to 28 in steps of 4, so four draws
        // give the 32 digits.
        for (int shift = 0; shift < 32; shift += 4)
            state.push_back(text::HexDigit(value >> shift));
    }
    return state;
}

constexpr const char* kAnswerPage =
    "<!DOCTYPE html><html><body><p>Sign-in received. You can close this window and return to "
    "Gorvane.</p></body></html>";

}  // namespace

// Update carries the time limit, so the object asks for updates from the start.
BrowserOAuthWebView::BrowserOAuthWebView() {
    EnableUpdate();
}

BrowserOAuthWebView::~BrowserOAuthWebView() {
    StopListening();
    if (_http)
        _http->Shutdown();
}

void BrowserOAuthWebView::StartAuthentication() {
    // Starting again abandons the attempt before it: callbacks still holding the old number no
    // longer match _flow and are ignored.
    const std::uint64_t flow = ++_flow;
    _running = false;
    _exchanging = false;
    _elapsed = 0;
    _redirectUri.clear();
    StopListening();
    if (_authorizationEndpoint.empty() || _tokenEndpoint.empty() || _clientId.empty()) {
        // Fail does nothing unless a flow is running, so the flag is set first; otherwise the
        // caller would never hear of this error.
        _running = true;
        Fail(flow, NotConfiguredError, "The sign-in is not configured");
        return;
    }

    _state = RandomState();
    // Taken here, on the starting thread, because the redirect callback runs on another thread and
    // needs a way back.
    tasks::SchedulerHandle scheduler = tasks::Scheduler::CurrentHandle();
    // The callback holds only a weak pointer, so a waiting listener does not keep this object
    // alive. shared_from_this needs the object to be owned by a shared_ptr.
    std::weak_ptr<BrowserOAuthWebView> weak =
        std::static_pointer_cast<BrowserOAuthWebView>(shared_from_this());
    // Runs on the listener's thread: hands the answer to the main thread and thanks the browser.
    auto onRedirect = [weak, scheduler, flow](const http::LoopbackRequest& request,
                                              http::LoopbackResponse& response) {
        std::string state = request.QueryValue("state").value_or("");
        std::string code = request.QueryValue("code").value_or("");
        std::string error = request.QueryValue("error").value_or("");
        std::string description = request.QueryValue("error_description").value_or("");
        response = http::LoopbackResponse::Text(200, kAnswerPage, "text/html; charset=utf-8");
        if (scheduler)
            scheduler.Post([weak, flow, state = std::move(state), code = std::move(code),
                            error = std::move(error), description = std::move(description)] {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    self->HandleRedirect(flow, state, code, error, description);
            });
    };
    std::unique_ptr<http::RedirectListener::Claim> listener;
    try {
        // The loopback port is shared with the wallet client's Carv sign-in: one owner serves it.
        listener = http::RedirectListener::Listen(static_cast<std::uint16_t>(_redirectPort),
                                                  _redirectPath, std::move(onRedirect));
    } catch (const std::exception& e) {
        log::Warning("BrowserOAuthWebView: cannot listen for the sign-in answer: {}", e.what());
        _running = true;
        Fail(flow, ListenerError, "The sign-in could not wait for its answer");
        return;
    }
    // Kept for the token request, which must repeat the same redirect address that the
    // authorization request carried.
    _redirectUri = listener->RedirectUri();
    _listener = std::move(listener);

    std::string url = _authorizationEndpoint;
    // An endpoint that already has a query is extended: "/auth?x=1" becomes
    // "/auth?x=1&response_type=code" and so on.
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "response_type=code&client_id=" + http::PercentEncode(_clientId) +
           "&redirect_uri=" + http::PercentEncode(_redirectUri);
    if (!_scope.empty())
        url += "&scope=" + http::PercentEncode(_scope);
    // Needs no percent-encoding, as it holds hexadecimal digits only.
    url += "&state=" + _state;
    _running = true;
    http::OpenUrl(std::move(url));
}

void BrowserOAuthWebView::HandleRedirect(std::uint64_t flow, std::string state, std::string code,
                                         std::string error, std::string errorDescription) {
    // Drops answers of an older flow, answers after the end, and a repeated redirect while the
    // code is already being exchanged.
    if (flow != _flow || !_running || _exchanging)
        return;
    if (!error.empty()) {
        Fail(flow, DeniedError, errorDescription.empty() ? error : errorDescription);
        return;
    }
    // The state must come back exactly as sent, which ties the answer to this attempt.
    if (state != _state || code.empty()) {
        Fail(flow, BadRedirectError, "The sign-in answer could not be checked");
        return;
    }
    _exchanging = true;
    Spawn(ExchangeCodeAsync(flow, std::move(code)));
}

// The code is taken by value because the coroutine outlives the call that spawned it.
tasks::Task<void> BrowserOAuthWebView::ExchangeCodeAsync(std::uint64_t flow, std::string code) {
    if (!_http)
        _http = std::make_unique<http::HttpClient>();
    auto request =
        http::HttpRequest::PostForm(_tokenEndpoint, {{"grant_type", "authorization_code"},
                                                     {"code", std::move(code)},
                                                     {"redirect_uri", _redirectUri},
                                                     {"client_id", _clientId}});
    request.WithHeader("Accept", "application/json");
    std::optional<http::HttpResponse> response;
    try {
        auto send = _http->SendAsync(std::move(request));
        response = co_await send;
    } catch (const std::exception& e) {
        log::Warning("BrowserOAuthWebView: the token service did not answer: {}", e.what());
    }
    // The wait may have spanned a restart or OnDestroy, both of which raise _flow. This check
    // comes before any reporting, so an outdated exchange ends silently.
    if (flow != _flow)
        co_return;
    if (!response) {
        Fail(flow, TokenExchangeError, "The sign-in could not reach its token service");
        co_return;
    }
    if (!response->IsSuccess()) {
        Fail(flow, TokenExchangeError,
             "The sign-in was refused by its token service (status " +
                 std::to_string(response->statusCode) + ")");
        co_return;
    }
    std::optional<OAuthTokenResponse> token;
    try {
        token = json::FromJson<OAuthTokenResponse>(response->body);
    } catch (const json::JsonError&) {
    }
    // Unreadable JSON leaves the token empty and so ends the same way as an answer without an
    // access token.
    if (!token || token->access_token.IsNullOrEmpty()) {
        Fail(flow, TokenExchangeError, "The sign-in's token answer could not be read");
        co_return;
    }
    Finish(flow, *token);
}

void BrowserOAuthWebView::Finish(std::uint64_t flow, const OAuthTokenResponse& response) {
    if (flow != _flow || !_running)
        return;
    // The flags are cleared before the event, so a handler may call StartAuthentication at once
    // without its new state being overwritten here.
    _running = false;
    _exchanging = false;
    _onFinished.Invoke(response);
}

void BrowserOAuthWebView::Fail(std::uint64_t flow, std::int64_t code, const std::string& message) {
    if (flow != _flow || !_running)
        return;
    _running = false;
    _exchanging = false;
    log::Warning("BrowserOAuthWebView: the sign-in failed ({}): {}", code, message);
    _onError.Invoke(code, message);
}

void BrowserOAuthWebView::Update(float) {
    if (!_running)
        return;
    // Unscaled time keeps the limit running when game time is slowed or paused. The limit covers
    // the token exchange too: a token arriving after the timeout finds _running false and is
    // dropped by Finish.
    _elapsed += engine::CurrentEngine().time().unscaledDeltaTime;
    if (_elapsed > _timeoutSeconds)
        Fail(_flow, TimedOutError, "The sign-in did not finish in time");
}

void BrowserOAuthWebView::OnDestroy() {
    // Makes an exchange still waiting for its response stop when it resumes, without raising an
    // event.
    ++_flow;
    _running = false;
    StopListening();
    if (_http)
        _http->Shutdown();
}

void BrowserOAuthWebView::StopListening() {
    if (!_listener)
        return;
    _listener.reset();
}

}  // namespace gorvane
