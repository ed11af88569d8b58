/*
 * Plays a wallet service and its sign-in provider over loopback HTTP, answering from fixed JSON
 * and from the tokens and codes it has issued itself. Requests enter through one route, where
 * Handle takes the mutex, logs the query, applies a planned failure and then picks a handler by
 * method and path. The handlers share the token, code and log containers under that lock, so they
 * call the helpers ending in Locked; the public issuing methods would lock the same mutex again. A
 * code exchanged at /auth yields an access and a refresh token, the access token opens the data
 * and payment endpoints, and the refresh token buys further ones.
 */
#include "Server/Wallet/WalletStandIn.h"

#include <nlohmann/json.hpp>

#include "Platform/GameServer/Detail/Codec.h"

namespace gorvane::server::wallet {

namespace {

// The samples refer to each other: this uid appears in both wallets and as "sub" in the access
// tokens, and the first wallet's address is the owner in the balances and the NFT. Change them
// together.
constexpr const char* SampleUser =
    R"({"uid":"standin-user-1","signedUp":true,"name":"Stand-in Player",)"
    R"("email":"player@standin.invalid","username":"standin","currencyISO":"USD",)"
    R"("countryCode":"PT","countryFlag":"","isMerchant":false,"isPinCodeSetup":true})";
constexpr const char* SampleWallets =
    R"([{"address":"0x5a11e7000000000000000000000000000000beef","chains":["POLYGON","ETHEREUM"],)"
    R"("publicKey":"","type":"SMARTWALLET","isImported":false,"uid":"standin-user-1"},)"
    R"({"address":"So1anaStandInWa11et1111111111111111111111","chains":["SOLANA"],)"
    R"("publicKey":"","type":"EOA","isImported":true,"uid":"standin-user-1"}])";
// The total is the sum of the two prices, 1000000000 + 234560000 = 1234560000. Amounts are in the
// token's smallest unit: 250000000000000000000 with 18 decimals is 250 GVT, and 234560000 with 6
// decimals is 234.56 USDC.
constexpr const char* SampleBalances =
    R"({"total":"1234560000","balances":[)"
    R"({"price":1000000000,"amount":250000000000000000000,"address":"0x5a11e7000000000000000000000000000000beef",)"
    R"("chain":"POLYGON","tokenMetadata":{"symbol":"GVT","name":"Gorvane Token","decimals":18,)"
    R"("address":"0x0000000000000000000000000000000000001234","logoURI":"","chain":"POLYGON"}},)"
    R"({"price":234560000,"amount":234560000,"address":"0x5a11e7000000000000000000000000000000beef",)"
    R"("chain":"POLYGON","tokenMetadata":{"symbol":"USDC","name":"USD Coin","decimals":6,)"
    R"("address":"0x0000000000000000000000000000000000005678","logoURI":"","chain":"POLYGON"}}]})";
constexpr const char* SampleNfts =
    R"([{"img":"https://standin.invalid/nft/1.png","name":"Chickn #1",)"
    R"("address":"0x00000000000000000000000000000000000c41c4","tokenType":"ERC721","tokenId":"1",)"
    R"("chain":"POLYGON","walletAddress":"0x5a11e7000000000000000000000000000000beef"}])";

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Built through the JSON library so that quotes or backslashes in the message are escaped. "data"
// is present but null, the mirror image of what Wrapped produces.
std::string ErrorBody(std::string_view message) {
    return nlohmann::json{{"data", nullptr}, {"error", message}}.dump();
}

// Splices the text in as it is, so `data` must already be valid JSON. Not parsing it keeps large
// integers digit for digit: the sample amount 250000000000000000000 exceeds 64 bits and would turn
// into a floating-point number in a parse.
std::string Wrapped(const std::string& data) {
    return R"({"error":null,"data":)" + data + "}";
}

}  // namespace

// An empty sample option means "use the built-in one", so a caller who wants an empty list has to
// pass "[]" and not an empty string. The options don't change after this, which is why options()
// can hand out a reference without locking.
WalletStandIn::WalletStandIn(Options options) : _options(std::move(options)) {
    if (_options.userJson.empty()) {
        _options.userJson = SampleUser;
    }
    if (_options.walletsJson.empty()) {
        _options.walletsJson = SampleWallets;
    }
    if (_options.balancesJson.empty()) {
        _options.balancesJson = SampleBalances;
    }
    if (_options.nftsJson.empty()) {
        _options.nftsJson = SampleNfts;
    }
    // The handler keeps `this`, so the object must stay at its address while the server runs; the
    // deleted copy operations help to keep it so.
    _server.Route(
        "/", [this](const http::LoopbackRequest& request, http::LoopbackResponse& response) {
            const Reply reply = Handle(request);
            response = http::LoopbackResponse::Text(reply.status, reply.body, "application/json");
        });
}

// Stops the server before the members go. _server is declared ahead of the mutex and the
// containers, so it is destroyed after them, and a request still being handled would then touch
// dead state.
WalletStandIn::~WalletStandIn() {
    Stop();
}

void WalletStandIn::Start(std::uint16_t port) {
    _server.Start(port);
}

// Doesn't take _mutex: a running handler needs it to finish, so holding it while the server waits
// for handlers would hang.
void WalletStandIn::Stop() {
    _server.Stop();
}

std::string WalletStandIn::BaseUrl() const {
    return _server.BaseUrl();
}

// Registers the token with its expiry, and that entry is what Authorized checks; the signature
// part is a constant text and is not verified. The caller must hold _mutex. Entries are not
// removed on expiry, so an old token is answered with "token expired" and not "unknown token".
std::string WalletStandIn::IssueAccessTokenLocked(std::int64_t exp) {
    const std::string header = gameserver::detail::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
    // The serial makes each token text different. Without it, two tokens issued for the same `exp`
    // would be identical and share one map entry.
    const std::string payload = gameserver::detail::Base64UrlEncode(
        nlohmann::json{{"sub", "standin-user-1"}, {"exp", exp}, {"n", ++_serial}}.dump());
    const std::string signature = gameserver::detail::Base64UrlEncode("stand-in");
    std::string token = header + "." + payload + "." + signature;
    _accessTokens[token] = exp;
    return token;
}

std::string WalletStandIn::IssueRefreshTokenLocked() {
    std::string token = "refresh-" + gameserver::detail::NewUuid();
    _refreshTokens.insert(token);
    return token;
}

std::string WalletStandIn::IssueAccessToken(std::int64_t exp) {
    std::lock_guard lock(_mutex);
    return IssueAccessTokenLocked(exp);
}

std::string WalletStandIn::IssueCredentialsJson(std::chrono::seconds expiresIn) {
    std::lock_guard lock(_mutex);
    return CredentialsJsonLocked(expiresIn);
}

// Runs with _mutex held by Handle, which sends it the POST requests that are not for a token
// endpoint. Checks go from path to authorization to body, so an unknown path gives 404 even
// without a token.
WalletStandIn::Reply WalletStandIn::Payment(const http::LoopbackRequest& request) {
    const std::string path = request.path;
    if (path != "/createCharge" && path != "/pay" && path != "/pay/route" &&
        path != "/transferNft" && path != "/createOrRecoverAccount") {
        return {404, ErrorBody("no such endpoint")};
    }
    // Only the status matters here; "null" is a placeholder for data that is dropped once the
    // check succeeds.
    Reply authorized = Authorized(request, "null");
    if (authorized.status != 200) {
        return authorized;
    }
    // Recorded after authorization but before the body is checked, so PaymentBodies includes
    // requests refused with 400 but not those refused with 401.
    _paymentBodies.push_back(request.body);
    if (path == "/createOrRecoverAccount") {
        // The data is a bare JSON string, so the token passes through the JSON library to get its
        // quotes. It is a registered access token, valid for ten minutes whatever tokenLifetime
        // says.
        return {200, Wrapped(nlohmann::json(IssueAccessTokenLocked(NowSeconds() + 600)).dump())};
    }
    if (path == "/createCharge") {
        return {200, Wrapped(R"({"paymentUrl":"https://pay.stand-in.example/charge-1",)"
                             R"("chargeId":"charge-1"})")};
    }
    // With exceptions turned off, malformed text gives a discarded value, which is_object()
    // rejects below. The two endpoints above have answered by now, so their bodies need not be
    // JSON.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (path == "/pay/route") {
        if (!body.is_object() || !body["transactionId"].is_string()) {
            return {400, R"({"error":{"code":"invalid-body","message":"no transaction id"}})"};
        }
        return RouteEstimate(body["transactionId"].get<std::string>());
    }
    // Shared by /pay and /transferNft. The order matters: the object test guards the lookups, and
    // the string test guards get<std::string>(), which throws on another type.
    if (!body.is_object() || !body.contains("wrappedDek") || !body["wrappedDek"].is_string() ||
        body["wrappedDek"].get<std::string>().empty()) {
        return {400, R"({"error":{"code":"missing-dek","message":"no wrapped key"}})"};
    }
    if (path == "/transferNft") {
        return {200, Wrapped(R"({"approveTxHash":"0xapprove","userOperationHash":"0xop"})")};
    }
    // Comes after the /transferNft answer, so a transaction marked as lacking funds blocks /pay
    // and the route estimate but not NFT transfers.
    if (body.value("transactionId", "") == _poorTransaction) {
        return {400,
                R"({"error":{"code":"insufficient-balances","message":"not enough"},)"
                R"("data":{"status":"PENDING","onrampLink":"https://onramp.stand-in.example"}})"};
    }
    // Sent without the data/error wrapper that the other successful payment answers have; "status"
    // sits at the top level.
    return {200, R"({"status":"SUCCESS"})"};
}

// The route that would pay a charge from the sample balances: USDC bridged from Ethereum, then
// swapped to MATIC and sent on Polygon. The route travels as a JSON text inside the answer.
WalletStandIn::Reply WalletStandIn::RouteEstimate(const std::string& transactionId) const {
    // The same marked transaction as in Payment, but with another error code: "empty-balances"
    // here, "insufficient-balances" for /pay.
    if (transactionId == _poorTransaction) {
        return {400,
                R"({"error":{"code":"empty-balances","message":"no funds"},)"
                R"("data":{"status":"PENDING","onrampLink":"https://onramp.stand-in.example"}})"};
    }
    auto token = [](const char* symbol, int decimals, const char* chain) {
        return nlohmann::json{{"symbol", symbol}, {"name", symbol}, {"decimals", decimals},
                              {"address", ""},    {"logoURI", ""},  {"chain", chain}};
    };
    auto amount = [](const char* hex) {
        return nlohmann::json{{"hex", hex}, {"type", "BigNumber"}};
    };
    const nlohmann::json usdcEthereum = token("USDC", 6, "ETHEREUM");
    const nlohmann::json usdcPolygon = token("USDC", 6, "POLYGON");
    const nlohmann::json matic = token("MATIC", 18, "POLYGON");
    // The amounts chain through the three actions: what the bridge delivers (0x1e7cb0) is what the
    // swap takes, and what the swap delivers (0x1bc16d674ec80000) is what the transfer sends.
    // Changing one means changing its partner.
    const nlohmann::json bridge{{"type", "BRIDGE"},
                                {"status", "PENDING"},
                                {"bridgeData",
                                 {{"quote",
                                   {{"service", "wormhole"},
                                    {"fromChain", "ETHEREUM"},
                                    {"fromAmount", amount("0x1e8480")},  // 2 USDC
                                    {"fromToken", usdcEthereum},
                                    {"toChain", "POLYGON"},
                                    {"toAmount", amount("0x1e7cb0")},  // 1.998 USDC
                                    {"toToken", usdcPolygon}}}}}};
    const nlohmann::json swap{{"type", "SWAP"},
                              {"status", "PENDING"},
                              {"swapData",
                               {{"fromChain", "POLYGON"},
                                {"fromAmount", amount("0x1e7cb0")},
                                {"fromToken", usdcPolygon},
                                {"toAmount", amount("0x1bc16d674ec80000")},  // 2 MATIC
                                {"toToken", matic}}}};
    const nlohmann::json transfer{{"type", "TRANSFER"},
                                  {"status", "PENDING"},
                                  {"transferData",
                                   {{"fromChain", "POLYGON"},
                                    {"fromAmount", amount("0x1bc16d674ec80000")},
                                    {"fromToken", matic},
                                    {"toAddress", "0x000000000000000000000000000000000000dead"}}}};
    // The inner braces become JSON arrays because bridge, swap and transfer are objects; the
    // library makes an object only of pairs that start with a string.
    const nlohmann::json route = nlohmann::json::array(
        {{{"description", "Bridge USDC to Polygon"}, {"status", "PENDING"}, {"actions", {bridge}}},
         {{"description", "Pay the charge"},
          {"status", "PENDING"},
          {"actions", {swap, transfer}}}});
    // Apart from the transaction id the estimate is constant. The timestamps are fixed too, with
    // the limit 600000 after the start, and don't follow the clock.
    const nlohmann::json estimate{
        {"txId", transactionId},
        {"status", "PENDING"},
        {"total", 2},
        {"totalUsd", 2.1},
        {"estimation",
         {{"costUsd", 0.12}, {"timeEstimate", 95}, {"gas", "0x5208"}, {"route", route.dump()}}},
        {"to",
         {{"toAmount", "2"},
          {"toAddress", "0x000000000000000000000000000000000000dead"},
          {"toChain", "POLYGON"},
          {"toToken", matic}}},
        {"startTimestamp", 1767225600000},
        {"limitTimestamp", 1767226200000}};
    return {200, Wrapped(estimate.dump())};
}

// Holds one transaction at a time: a second call replaces the first, which is then no longer
// refused.
void WalletStandIn::RefuseForMissingFunds(std::string transactionId) {
    std::lock_guard lock(_mutex);
    _poorTransaction = std::move(transactionId);
}

std::vector<std::string> WalletStandIn::PaymentBodies() const {
    std::lock_guard lock(_mutex);
    return _paymentBodies;
}

// Both exchanges draw on this one set, so a code spent at /auth is also gone for the Carv
// endpoint, and the other way round.
std::string WalletStandIn::IssueAuthorizationCode() {
    std::lock_guard lock(_mutex);
    std::string code = "code-" + gameserver::detail::NewUuid();
    _codes.insert(code);
    return code;
}

// Needs no API key or access token, since the caller is only now getting one.
WalletStandIn::Reply WalletStandIn::CodeExchange(const http::LoopbackRequest& request) {
    const std::string code = request.QueryValue("code").value_or("");
    // The client is compared first, so a wrong or absent clientId leaves the code usable. erase()
    // both tests and spends the code: it returns 1 the first time and 0 on a repeat.
    if (request.QueryValue("clientId") != _options.clientId || _codes.erase(code) == 0) {
        return {400, ErrorBody("invalid code")};
    }
    return {200, Wrapped(CredentialsJsonLocked(_options.tokenLifetime))};
}

// Answers plain JSON without the wrapper. Its tokens are not registered, so Authorized rejects
// them as unknown and RefreshGrant refuses them.
WalletStandIn::Reply WalletStandIn::CarvCodeExchange(const http::LoopbackRequest& request) {
    const std::string expected =
        http::BasicAuthorization(_options.carvClientId, _options.carvClientSecret);
    // An absent header never equals the expected text. This check precedes the exchange, so bad
    // client credentials don't use up the code.
    if (request.headers.Get("Authorization") != expected) {
        return {401, ErrorBody("invalid client")};
    }
    std::string grant;
    std::string code;
    for (const http::FormField& field : http::DecodeForm(request.body)) {
        if (field.name == "grant_type") {
            grant = field.value;
        } else if (field.name == "code") {
            code = field.value;
        }
    }
    if (grant != "authorization_code" || _codes.erase(code) == 0) {
        return {400, ErrorBody("invalid code")};
    }
    return {200, nlohmann::json{{"access_token", "carv-" + gameserver::detail::NewUuid()},
                                {"refresh_token", "carv-refresh-" + gameserver::detail::NewUuid()},
                                {"id_token", "carv-id-" + gameserver::detail::NewUuid()},
                                {"scope", "email_basic_read"},
                                {"expires_in", "3600"},
                                {"token_type", "Bearer"}}
                     .dump()};
}

// The caller must hold _mutex. A negative lifetime still registers the token: with -60 at second
// 1000 its expiry is 940, and its first use is answered with "token expired". "expires_in" is sent
// as text, not as a number.
std::string WalletStandIn::CredentialsJsonLocked(std::chrono::seconds expiresIn) {
    const std::string access = IssueAccessTokenLocked(NowSeconds() + expiresIn.count());
    const std::string refresh = IssueRefreshTokenLocked();
    return nlohmann::json{{"access_token", access},
                          {"refresh_token", refresh},
                          {"id_token", "id-" + gameserver::detail::NewUuid()},
                          {"scope", "openid profile email offline_access"},
                          {"expires_in", std::to_string(expiresIn.count())},
                          {"token_type", "Bearer"}}
        .dump();
}

// Replaces an earlier plan for the same path rather than adding to it, so a count of 0 cancels it.
void WalletStandIn::FailNext(std::string path, int count, int status) {
    std::lock_guard lock(_mutex);
    _failures[std::move(path)] = {count, status};
}

void WalletStandIn::OmitRefreshTokenInAnswers(bool omit) {
    std::lock_guard lock(_mutex);
    _omitRefreshToken = omit;
}

// The count is the length of the query log. The log includes requests that were refused or made to
// fail, and a request without a query is still one entry.
std::size_t WalletStandIn::RequestCount(std::string_view path) const {
    std::lock_guard lock(_mutex);
    auto it = _queries.find(path);
    return it == _queries.end() ? 0 : it->second.size();
}

std::vector<std::string> WalletStandIn::Queries(std::string_view path) const {
    std::lock_guard lock(_mutex);
    auto it = _queries.find(path);
    return it == _queries.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> WalletStandIn::TokenRequests() const {
    std::lock_guard lock(_mutex);
    return _tokenRequests;
}

// Holds _mutex for the whole request, so requests are handled one at a time and the helpers below
// must not lock it again.
WalletStandIn::Reply WalletStandIn::Handle(const http::LoopbackRequest& request) {
    std::lock_guard lock(_mutex);
    _queries[request.path].push_back(request.query);
    // Applies before any handler, whatever the method: a planned failure checks no token, spends
    // no code and records no body. After FailNext("/user", 2, 503), two requests get 503 and the
    // third is handled normally. The used-up entry stays with count 0.
    if (auto it = _failures.find(request.path); it != _failures.end() && it->second.first > 0) {
        --it->second.first;
        return {it->second.second, ErrorBody("stand-in failure")};
    }
    const std::string base = _server.BaseUrl();
    if (request.method == "GET" && request.path == "/.well-known/openid-configuration") {
        return {200, nlohmann::json{{"issuer", base},
                                    {"authorization_endpoint", base + "/authorize"},
                                    {"token_endpoint", base + "/oauth2/token"},
                                    {"end_session_endpoint", base + "/oidc/logout"},
                                    {"userinfo_endpoint", base + "/userinfo"}}
                         .dump()};
    }
    if (request.method == "POST" && request.path == "/oauth2/token") {
        return RefreshGrant(request);
    }
    if (request.method == "POST" && request.path == "/carv/oauth2/token") {
        return CarvCodeExchange(request);
    }
    if (request.method == "GET" && request.path == "/auth") {
        return CodeExchange(request);
    }
    // Must follow the two token endpoints, because it takes every remaining POST and answers 404
    // for paths it doesn't know.
    if (request.method == "POST") {
        return Payment(request);
    }
    if (request.method != "GET") {
        return {404, ErrorBody("no such endpoint")};
    }
    if (request.path == "/user") {
        return Authorized(request, _options.userJson);
    }
    if (request.path == "/user/wallets") {
        return Authorized(request, _options.walletsJson);
    }
    if (request.path == "/getFundsAvailable") {
        return Authorized(request, _options.balancesJson);
    }
    if (request.path == "/getNftsAvailable") {
        return Authorized(request, _options.nftsJson);
    }
    return {404, ErrorBody("no such endpoint")};
}

// Checks the API key, then the bearer form, then the token, and wraps `data` only when all pass.
// Each 401 carries its own message, so a caller can tell an expired token from an unknown one.
WalletStandIn::Reply WalletStandIn::Authorized(const http::LoopbackRequest& request,
                                               const std::string& data) {
    if (request.headers.Get("x-api-key") != _options.apiKey) {
        return {401, ErrorBody("invalid api key")};
    }
    const std::string authorization = request.headers.Get("Authorization").value_or("");
    constexpr std::string_view Bearer = "Bearer ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It is case-sensitive and includes the space.
    if (authorization.rfind(Bearer, 0) != 0) {
        return {401, ErrorBody("missing bearer token")};
    }
    // The map's transparent comparison takes the view without building a string. The view points
    // into `authorization`, which therefore has to be a named local.
    auto it = _accessTokens.find(std::string_view(authorization).substr(Bearer.size()));
    if (it == _accessTokens.end()) {
        return {401, ErrorBody("unknown token")};
    }
    // The second of expiry still counts as valid: a token with `exp` 1000 passes at 1000 and is
    // refused at 1001.
    if (it->second < NowSeconds()) {
        return {401, ErrorBody("token expired")};
    }
    return {200, Wrapped(data)};
}

// The body is logged before it is checked, so TokenRequests shows refused attempts too. Carv
// exchanges are not logged there.
WalletStandIn::Reply WalletStandIn::RefreshGrant(const http::LoopbackRequest& request) {
    _tokenRequests.push_back(request.body);
    std::string grant;
    std::string refresh;
    std::string client;
    for (const http::FormField& field : http::DecodeForm(request.body)) {
        if (field.name == "grant_type") {
            grant = field.value;
        } else if (field.name == "refresh_token") {
            refresh = field.value;
        } else if (field.name == "client_id") {
            client = field.value;
        }
    }
    // The refresh token is looked up but not erased, so it keeps working after use. A client that
    // gets no new one in the answer can go on with the one it has.
    if (grant != "refresh_token" || client != _options.clientId ||
        _refreshTokens.count(refresh) == 0) {
        return {400, R"({"error":"invalid_grant","error_description":"refresh refused"})"};
    }
    const std::int64_t exp = NowSeconds() + _options.tokenLifetime.count();
    // Built here and not by CredentialsJsonLocked because the refresh token can be left out. When
    // it is omitted, none is issued either.
    nlohmann::json answer{{"access_token", IssueAccessTokenLocked(exp)},
                          {"id_token", "id-" + gameserver::detail::NewUuid()},
                          {"scope", "openid profile email offline_access"},
                          {"expires_in", std::to_string(_options.tokenLifetime.count())},
                          {"token_type", "Bearer"}};
    if (!_omitRefreshToken) {
        answer["refresh_token"] = IssueRefreshTokenLocked();
    }
    return {200, answer.dump()};
}

}  // namespace gorvane::server::wallet
