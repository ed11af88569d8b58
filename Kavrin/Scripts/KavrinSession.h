#pragma once
// The wallet client's signed-in session: the wallet and Carv credentials, the default headers
// every backend request carries, the wrapped payment key, and the requests made under it (an
// expired access token is refreshed first). Owned by the manager, whose member coroutines keep
// it alive while its requests run. Tokens are never logged.
#include <cstdint>
#include <memory>
#include <string>

#include "Kavrin/Scripts/KavrinLogger.h"
#include "Kavrin/Scripts/KavrinSettings.h"
#include "Kavrin/Scripts/Records/CarvCredentials.h"
#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Kavrin/Scripts/WebRequestHandler.h"
#include "Platform/Http/Http.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::kavrin {

class KavrinSession {
public:
    // Sent as "kavrin-source": the kind of client.
    static constexpr const char* SourceToken = "gorvane-desktop";

    KavrinSession(const KavrinSettings& settings, const KavrinLogger& logger)
        : _settings(settings), _logger(logger) {}
    KavrinSession(const KavrinSession&) = delete;
    KavrinSession& operator=(const KavrinSession&) = delete;

    // Credentials read from a text; none for a blank text or JSON null. Throws json::JsonError
    // for anything else that is not a Credentials object.
    static std::shared_ptr<Credentials> ReadCredentials(const std::string& text);

    // Wallet credentials held with a valid access token. Throws for a malformed token.
    bool IsAuthenticated() const;
    const http::Headers& Headers() const { return _headers; }
    const std::shared_ptr<Credentials>& CurrentCredentials() const { return _credentials; }
    const std::shared_ptr<CarvCredentials>& CurrentCarvCredentials() const {
        return _credentialsCarv;
    }

    // The headers without a bearer token.
    void SetupAuthHeader();
    // Holds `credentials` and sends their access token from now on.
    void RefreshUserAuthentication(std::shared_ptr<Credentials> credentials);
    void RefreshUserAuthenticationCarv(std::shared_ptr<CarvCredentials> credentials);
    // Drops the wallet credentials, the wrapped key and the bearer token.
    void Clear();

    // The wrapped payment key (from a PIN page or the backend) and when it expires (ms).
    json::Text _wrappedDek;
    std::int64_t _wrappedDekExpiration = 0;

    // The HTTP client the requests go through (made on first use).
    const HttpClientPtr& Http();
    // Stops the HTTP client's requests (the manager's teardown).
    void Shutdown();

    // The default headers for `url`; throws when the address would carry them in the clear.
    HeaderMap AuthorizedHeaders(const std::string& url) const;
    // POSTs `jsonData` to the backend's `path` with the default headers (refused for an address
    // that would carry them in the clear).
    tasks::Task<WebRequestResponse> PostAuthorized(std::string path, std::string jsonData);
    // The answer body of an authorised GET of `path` (after the expiry check). Throws
    // std::runtime_error with the transport's error.
    tasks::Task<std::string> FetchBody(std::string path);
    tasks::Task<void> CheckJwtExpiration();
    tasks::Task<void> RefreshToken();

private:
    const KavrinSettings& _settings;
    const KavrinLogger& _logger;
    std::shared_ptr<Credentials> _credentials;
    std::shared_ptr<CarvCredentials> _credentialsCarv;
    http::Headers _headers;
    HttpClientPtr _http;
};

}  // namespace gorvane::kavrin
