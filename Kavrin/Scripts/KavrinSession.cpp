/*
 * Keeps one set of default headers and the credentials behind its bearer token, and sends the
 * backend requests with them. SetupAuthHeader comes first, since it empties the headers, and
 * RefreshUserAuthentication then adds the token. Each request built here passes its address
 * through AuthorizedHeaders before anything is sent. When a token has expired, CheckJwtExpiration
 * runs RefreshToken, which swaps credentials and bearer together so that later requests use the
 * new one.
 */
#include "Kavrin/Scripts/KavrinSession.h"

#include <stdexcept>

#include "Kavrin/Scripts/JwtUtils.h"
#include "Kavrin/Scripts/KavrinUtils.h"
#include "Platform/Http/HttpClient.h"

namespace gorvane::kavrin {

std::shared_ptr<Credentials> KavrinSession::ReadCredentials(const std::string& text) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return nullptr;
    }
    return json::FromJson<std::shared_ptr<Credentials>>(text);
}

bool KavrinSession::IsAuthenticated() const {
    // Tests the held token only and does not refresh it, so an expired session needs
    // CheckJwtExpiration first.
    return _credentials && JwtUtils::IsTokenValid(_credentials->access_token.Str());
}

void KavrinSession::SetupAuthHeader() {
    // This also removes a bearer token set earlier, so calling it on a signed-in session stops the
    // token being sent until the next RefreshUserAuthentication.
    _headers.clear();
    _headers.Add("x-api-key", _settings._apiKey);
    _headers.Add("kavrin-source", SourceToken);
    _headers.Add("kavrin-client-id", _settings._clientId);
}

// `credentials` must not be null, as it is dereferenced for the token.
void KavrinSession::RefreshUserAuthentication(std::shared_ptr<Credentials> credentials) {
    _credentials = std::move(credentials);
    // The old bearer is removed first so that exactly one Authorization header remains.
    _headers.Remove("Authorization");
    _headers.Add("Authorization", "Bearer " + _credentials->access_token.Str());
}

// Held beside the wallet credentials; the backend headers do not change.
void KavrinSession::RefreshUserAuthenticationCarv(std::shared_ptr<CarvCredentials> credentials) {
    _credentialsCarv = std::move(credentials);
}

void KavrinSession::Clear() {
    _credentials.reset();
    _wrappedDek = json::Text();
    _wrappedDekExpiration = 0;
    // The API key and client headers stay, so a new sign-in works without another SetupAuthHeader.
    _headers.Remove("Authorization");
}

const HttpClientPtr& KavrinSession::Http() {
    if (!_http) {
        _http = std::make_shared<http::HttpClient>();
    }
    return _http;
}

void KavrinSession::Shutdown() {
    // Nothing is created just to be stopped. The client stays held, so a later Http() returns this
    // same, shut down one.
    if (_http) {
        _http->Shutdown();
    }
}

HeaderMap KavrinSession::AuthorizedHeaders(const std::string& url) const {
    if (!KavrinUtils::IsUrlValid(url, _settings._allowLoopbackHttp)) {
        throw std::runtime_error("Refusing to send the wallet credentials to " +
                                 http::RedactUrl(url) + ": not an https address");
    }
    return &_headers;
}

// The strings are taken by value so that they live in the coroutine while it is suspended. The
// token's expiry is not checked here: callers that need a fresh one await CheckJwtExpiration
// first.
tasks::Task<WebRequestResponse> KavrinSession::PostAuthorized(std::string path,
                                                              std::string jsonData) {
    const std::string url = _settings._kavrinApiUrl + path;
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::Post(Http(), url, std::move(jsonData), headers);
    co_return co_await send;
}

tasks::Task<std::string> KavrinSession::FetchBody(std::string path) {
    tasks::Task<void> check = CheckJwtExpiration();
    co_await check;
    const std::string url = _settings._kavrinApiUrl + path;
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send = WebRequestHandler::Get(Http(), url, headers);
    const WebRequestResponse response = co_await send;
    if (!response.IsSuccess()) {
        throw std::runtime_error(response.Error().Str());
    }
    co_return response.Data().Str();
}

tasks::Task<void> KavrinSession::CheckJwtExpiration() {
    // Without a token there is nothing to refresh. The check ends normally and the request goes
    // out with the headers as they are.
    if (!_credentials || _credentials->access_token.IsNullOrEmpty()) {
        co_return;
    }
    if (JwtUtils::IsTokenExpired(_credentials->access_token.Str())) {
        _logger.Log("JWT Token is expired, attempting to refresh.");
        tasks::Task<void> refresh = RefreshToken();
        co_await refresh;
    }
}

tasks::Task<void> KavrinSession::RefreshToken() {
    const RefreshTokenReqBody body(_credentials ? _credentials->refresh_token : json::Text(""),
                                   json::Text(_settings._clientId));
    const std::string url = _settings.DOMAIN + "/oauth2/token";
    // The token endpoint gets the same default headers, so its address must pass the same check as
    // the backend's.
    HeaderMap headers = AuthorizedHeaders(url);
    tasks::Task<WebRequestResponse> send =
        WebRequestHandler::Post(Http(), url, body.ToForm(), headers);
    const WebRequestResponse response = co_await send;
    std::shared_ptr<Credentials> refreshed;
    try {
        refreshed = ReadCredentials(response.Data().Str());
    } catch (const json::JsonError&) {
        // The parser's message may quote a piece of the answer, which can hold a token.
        throw std::runtime_error("The token endpoint's answer is not a credentials document");
    }
    if (!refreshed || refreshed->access_token.IsNullOrEmpty()) {
        // The answer is judged by its content, not its status. Without an access token the old
        // credentials and header stay, and the task still completes normally, so the caller
        // carries on with the old token.
        _logger.LogError("Error refreshing credentials");
        co_return;
    }
    // An answer without a refresh token keeps the one held, so the session can refresh again.
    if (refreshed->refresh_token.IsNullOrEmpty() && _credentials) {
        refreshed->refresh_token = _credentials->refresh_token;
    }
    RefreshUserAuthentication(std::move(refreshed));
}

}  // namespace gorvane::kavrin
