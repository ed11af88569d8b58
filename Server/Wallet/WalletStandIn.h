#pragma once
// A stand-in of the wallet service and its identity provider on 127.0.0.1, serving sample data:
// the OpenID configuration, the token endpoint (refresh grant), the user, wallets, balances and
// NFTs. Backend calls need the configured API key and an access token it issued and that has not
// expired. Tests use its controls to expire tokens and make endpoints fail; the app can start it
// so that the wallet paths run headless.
//
// Handlers run on the server's threads; the state behind them is locked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Http/LoopbackServer.h"

namespace gorvane::server::wallet {

class WalletStandIn {
public:
    struct Options {
        std::string apiKey = "stand-in-api-key";
        std::string clientId = "stand-in-client";
        // The Carv client its Carv token endpoint (POST /carv/oauth2/token) accepts.
        std::string carvClientId = "stand-in-carv-client";
        std::string carvClientSecret = "stand-in-carv-secret";
        // Lifetime of the access tokens it issues.
        std::chrono::seconds tokenLifetime{3600};
        // Sample answers (the "data" members); the built-in samples when empty.
        std::string userJson;
        std::string walletsJson;
        std::string balancesJson;
        std::string nftsJson;
    };

    WalletStandIn() : WalletStandIn(Options{}) {}
    explicit WalletStandIn(Options options);
    ~WalletStandIn();
    WalletStandIn(const WalletStandIn&) = delete;
    WalletStandIn& operator=(const WalletStandIn&) = delete;

    // Listens on 127.0.0.1:`port` (0: any free port).
    void Start(std::uint16_t port = 0);
    void Stop();
    std::string BaseUrl() const;
    const Options& options() const { return _options; }

    // A signed-in session's tokens as the service would hand them out: a JSON Credentials
    // object with an access token expiring `expiresIn` from now (negative: already expired).
    std::string IssueCredentialsJson(std::chrono::seconds expiresIn);
    // An access token (a JSON web token) expiring at `exp` (seconds since 1970), known to the
    // service.
    std::string IssueAccessToken(std::int64_t exp);

    // An authorization code as a sign-in page would hand it to the redirect; good for one
    // exchange, at GET /auth (wallet) or at the Carv token endpoint.
    std::string IssueAuthorizationCode();

    // Payments and route estimates of `transactionId` are refused for missing funds, with an
    // on-ramp link.
    void RefuseForMissingFunds(std::string transactionId);
    // The bodies of the payment requests (createCharge, pay, pay/route, transferNft,
    // createOrRecoverAccount).
    std::vector<std::string> PaymentBodies() const;

    // The next `count` requests of `path` answer `status` with an error body.
    void FailNext(std::string path, int count, int status = 500);
    // The token endpoint's answers leave the refresh token out.
    void OmitRefreshTokenInAnswers(bool omit);
    // Requests answered for `path` (the part before "?").
    std::size_t RequestCount(std::string_view path) const;
    // The query texts of the requests answered for `path`, in order.
    std::vector<std::string> Queries(std::string_view path) const;
    // The form bodies the token endpoint received, in order.
    std::vector<std::string> TokenRequests() const;

private:
    struct Reply {
        int status;
        std::string body;
    };
    Reply Handle(const http::LoopbackRequest& request);
    Reply Authorized(const http::LoopbackRequest& request, const std::string& data);
    Reply RefreshGrant(const http::LoopbackRequest& request);
    // POST /createCharge, /pay, /pay/route, /transferNft (these two need a wrapped key),
    // /createOrRecoverAccount.
    Reply Payment(const http::LoopbackRequest& request);
    // The answer of POST /pay/route.
    Reply RouteEstimate(const std::string& transactionId) const;
    Reply CodeExchange(const http::LoopbackRequest& request);
    Reply CarvCodeExchange(const http::LoopbackRequest& request);
    std::string CredentialsJsonLocked(std::chrono::seconds expiresIn);
    std::string IssueAccessTokenLocked(std::int64_t exp);
    std::string IssueRefreshTokenLocked();

    Options _options;
    http::LoopbackServer _server;
    mutable std::mutex _mutex;
    std::map<std::string, std::int64_t, std::less<>> _accessTokens;  // token -> exp
    std::set<std::string, std::less<>> _refreshTokens;
    std::set<std::string, std::less<>> _codes;
    std::vector<std::string> _paymentBodies;
    std::string _poorTransaction;
    std::map<std::string, std::pair<int, int>, std::less<>> _failures;  // path -> count, status
    std::map<std::string, std::vector<std::string>, std::less<>> _queries;
    std::vector<std::string> _tokenRequests;
    bool _omitRefreshToken = false;
    std::uint64_t _serial = 0;
};

}  // namespace gorvane::server::wallet
