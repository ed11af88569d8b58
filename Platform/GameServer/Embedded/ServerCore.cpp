// Requests, authentication, sessions, accounts, users, RPC and purchases.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Embedded/Detail/ServerState.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Log/Log.h"
#include "Platform/Text/Hex.h"

namespace gorvane::gameserver::embedded {

namespace detail {

// Invalid UTF-8 in a string is written as the replacement character instead of making dump throw,
// so text taken from a request cannot break the answer that carries it. The output is compact,
// without indentation or line breaks.
std::string Dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The session and refresh tables are keyed by this unkeyed 32-byte hash in base64url, not by the
// token. Whoever looks a token up must digest it first, the same way IssueSession did when it
// stored the entry.
std::string TokenDigest(const std::string& token) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return gameserver::detail::Base64UrlEncode(
        std::string_view(reinterpret_cast<const char*>(hash), sizeof hash));
}

// The kind is stored in front of the position so that DecodeCursor can refuse a cursor that came
// from another listing. Kind "x" at position 20 becomes the text "x:20" before encoding.
std::string EncodeCursor(const std::string& kind, std::uint64_t position) {
    return gameserver::detail::Base64UrlEncode(kind + ":" + std::to_string(position));
}

// An empty cursor means the start of the list and gives 0. Any other text must decode to exactly
// the expected kind, a colon and 1 to 19 decimal digits, or the call throws InvalidArgument.
std::uint64_t DecodeCursor(const std::string& kind, const std::string& cursor) {
    if (cursor.empty())
        return 0;
    auto text = gameserver::detail::Base64UrlDecode(cursor);
    const std::string prefix = kind + ":";
    // Nineteen digits is the longest number that always fits: 9999999999999999999 is below the
    // 64-bit limit of 18446744073709551615, so stoull below cannot overflow.
    if (!text || text->rfind(prefix, 0) != 0 || text->size() == prefix.size() ||
        text->size() > prefix.size() + 19)
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid cursor.");
    const std::string digits = text->substr(prefix.size());
    // stoull by itself would accept a leading sign or blank and stop at the first stray character,
    // so each character is checked first.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid cursor.");
    return std::stoull(digits);
}

// Works on the raw text, so the depth is known before Json::parse builds a tree from it. A depth
// of exactly kMaxJsonNesting still passes.
void RequireNesting(std::string_view text, const std::string& what) {
    if (JsonNesting(text) > kMaxJsonNesting)
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   what + " is nested too deeply (at most " +
                                       std::to_string(kMaxJsonNesting) + " levels).");
}

// Text that does not parse and text that parses to something else, such as "[1]", end in the same
// error. Empty text fails as well, so an empty object has to be passed as "{}".
void RequireJsonObject(const std::string& text, const std::string& what) {
    RequireNesting(text, what);
    bool ok = false;
    try {
        ok = Json::parse(text).is_object();
    } catch (const Json::exception&) {
    }
    if (!ok)
        throw ApiResponseException(ErrorKind::InvalidArgument, what + " must be a JSON object.");
}

// A missing Limit counts as 1. A fraction or a string is mapped to 0, which the range check then
// refuses with the same message as a number outside 1 to max.
int RequireLimit(const Json& body, int max) {
    const auto limit = body.find("Limit");
    const bool whole = limit == body.end() || limit->is_null() || limit->is_number_integer();
    const std::int64_t value = whole ? body.value("Limit", std::int64_t{1}) : 0;
    if (!whole || value < 1 || value > max)
        throw ApiResponseException(
            ErrorKind::InvalidArgument,
            "Invalid limit - limit must be between 1 and " + std::to_string(max) + ".");
    return static_cast<int>(value);
}

// Normalises the numbers of a parsed request in place, so that later integer checks accept 5.0 as
// 5. It walks the tree with its own stack instead of recursion; only leaves are overwritten, so
// the pointers still waiting in the stack stay valid.
void CheckNumbers(Json& request) {
    constexpr double kSigned64 = 9223372036854775808.0;  // 2^63
    constexpr double kSigned32 = 2147483648.0;           // 2^31
    std::vector<Json*> pending{&request};
    while (!pending.empty()) {
        Json& value = *pending.back();
        pending.pop_back();
        if (value.is_structured()) {
            for (auto& item : value)
                pending.push_back(&item);
        } else if (value.is_number_float()) {
            const double number = value.get<double>();
            const bool whole = std::isfinite(number) && std::trunc(number) == number;
            // The upper bound is exclusive because 2^63 is one more than the largest int64, and
            // casting it would be undefined. The lower bound is inclusive, since -2^63 does fit.
            if (whole && number >= -kSigned64 && number < kSigned64)
                value = static_cast<std::int64_t>(number);
            else if (!std::isfinite(number) || whole || number <= -kSigned32 || number >= kSigned32)
                throw ApiResponseException(ErrorKind::InvalidArgument,
                                           "A number in the request is out of range.");
        }
    }
}

// A missing or null member gives the fallback, which is returned without being checked against min
// and max. A value that is present must be an integer within both bounds, ends included.
std::int64_t WholeNumber(const Json& body, const char* name, std::int64_t fallback,
                         std::int64_t min, std::int64_t max) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null())
        return fallback;
    // The parser stores non-negative integers as unsigned, so a value above INT64_MAX can occur
    // and would turn negative when read as int64. It is caught here, before the conversion.
    const bool fits = found->is_number_integer() &&
                      (!found->is_number_unsigned() ||
                       found->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX));
    const std::int64_t value = fits ? found->get<std::int64_t>() : 0;
    if (!fits || value < min || value > max)
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   std::string(name) + " is out of range.");
    return value;
}

// Used for expiry times, where a huge configured lifetime must mean "as late as possible" and not
// wrap into the past.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells the
    // direction: INT64_MAX + 10 gives INT64_MAX, and INT64_MIN + -1 gives INT64_MIN.
    return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace detail

using detail::AccountRecord;
using detail::Caller;

namespace detail {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An empty secret matches nothing, not even another empty one, so a server without a configured
// key refuses the key operations. For equal lengths the comparison time does not depend on where
// the bytes differ.
bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty())
        return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace detail

using detail::Lower;
using detail::SameSecret;

namespace {

// The HTTP status goes into the response itself, while the body carries the separate gRPC code,
// for example 400 together with 3.
TransportResponse ErrorResponse(int status, int code, const std::string& message) {
    Json body{{"Error", {{"Code", code}, {"Message", message}}}};
    return {status, detail::Dump(body)};
}

// The default account key of a custom id: a digest, so that no custom id (it
// may carry sign-in tokens) is kept or answered back.
std::string DigestOf(const std::string& customId) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(customId.data()),
                       customId.size(), nullptr, 0);
    return text::ToHex(hash);
}

// An empty name passes, because callers take it as a request for a generated one; UpdateAccount
// refuses it separately. The limit of 128 counts bytes, and bytes above 127 are allowed, so names
// may hold UTF-8 text.
void ValidateUsername(const std::string& username) {
    if (username.size() > 128 || std::any_of(username.begin(), username.end(),
                                             [](unsigned char c) { return c < 0x20 || c == ' '; }))
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid username.");
}

}  // namespace

// An injected clock replaces the system time, and the creation, update and purchase times in this
// code are taken through here.
std::int64_t EmbeddedServer::State::NowMs() const {
    return clock ? clock() : gameserver::detail::SystemNowMilliseconds();
}

std::string EmbeddedServer::State::Now() const {
    return gameserver::detail::FormatUtc(NowMs());
}

// The result is a self-describing string with its own random salt, so hashing the same password
// twice gives different strings. Check a password with PasswordMatches, never by comparing hashes.
std::string EmbeddedServer::State::HashPassword(const std::string& password) const {
    // A hash made beforehand for the same password is reused, which skips the deliberately slow
    // computation. Entries whose hash is still empty are passed over.
    if (prepared)
        for (const auto& [plain, made] : prepared->hashes)
            if (!made.empty() && plain == password)
                return made;
    char hash[crypto_pwhash_STRBYTES];
    // A non-zero result usually means that the memory asked for by PasswordMemLimit could not be
    // obtained.
    if (crypto_pwhash_str(hash, password.data(), password.size(), options.PasswordOpsLimit,
                          options.PasswordMemLimit) != 0)
        throw ApiResponseException(ErrorKind::Internal, "Password could not be hashed.");
    return hash;
}

// ---- requests ----------------------------------------------------------------------

TransportResponse EmbeddedServer::State::Handle(const TransportRequest& request) {
    CloseExpiredConnections();
    try {
        // Has to come before the parse, so that an overly deep body is turned away while it is
        // still plain text.
        detail::RequireNesting(request.Body, "The request");
        Json body = Json::parse(request.Body);
        if (!body.is_object())
            throw ApiResponseException(ErrorKind::InvalidArgument,
                                       "The request must be an object.");
        // Runs before any operation reads the body, because the integer checks further down rely
        // on whole floats having been converted already.
        detail::CheckNumbers(body);
        const std::string& op = request.Operation;
        // These four operations hand out or renew sessions, so the caller has no session token to
        // show yet and proves itself with the server key. Every other name needs a session
        // credential.
        const bool keyOperation = op == ops::kAuthenticateDevice || op == ops::kAuthenticateEmail ||
                                  op == ops::kAuthenticateCustom || op == ops::kSessionRefresh;
        Json answer;
        if (keyOperation) {
            if (request.Credential != CredentialKind::ServerKey ||
                !SameSecret(request.Secret, options.ServerKey))
                throw ApiResponseException(ErrorKind::Unauthenticated, "Server key invalid.");
            answer = op == ops::kSessionRefresh ? RefreshSession(body) : Authenticate(op, body);
        } else {
            if (request.Credential != CredentialKind::Session)
                throw ApiResponseException(ErrorKind::Unauthenticated, "Auth token required.");
            // Verify throws before Dispatch is entered, so an operation only ever runs with a
            // caller whose session is live and whose account exists.
            answer = Dispatch(op, Verify(request.Secret), body);
        }
        return {200, detail::Dump(answer)};
    } catch (const ApiResponseException& e) {
        return ErrorResponse(e.StatusCode(), e.GrpcStatusCode(), e.what());
    } catch (const Json::exception& e) {
        // Besides text that does not parse, this catches members of the wrong type, such as a
        // number where body.value expects a string. That is why the operations read members
        // without checking their types first.
        return ErrorResponse(400, 3, std::string("Malformed request: ") + e.what());
    } catch (const std::exception& e) {
        // The details go to the log only; the client gets a fixed message.
        log::Error("Embedded game server: {} failed: {}", request.Operation, e.what());
        return ErrorResponse(500, 13, "Internal server error.");
    }
}

Json EmbeddedServer::State::Dispatch(const std::string& op, const Caller& caller,
                                     const Json& body) {
    // at() finds the account because Verify has just looked it up to build the caller.
    if (op == ops::kAccountGet)
        return Json(AccountOf(accounts.at(caller.userId)));
    if (op == ops::kAccountUpdate) {
        UpdateAccount(caller, body.get<AccountUpdate>());
        return Json::object();
    }
    if (op == ops::kRpc) {
        const std::string id = body.value("Id", std::string());
        const auto payload = body.value("Payload", std::optional<std::string>());
        // A missing payload reaches the handler as an empty string. The last two arguments mark
        // the call as not coming from a socket, and so without a socket session id.
        return Json{{"Id", id}, {"Payload", CallRpc(caller, id, payload.value_or(""), false, "")}};
    }
    if (op == ops::kStorageList)
        return ListStorage(caller, body);
    if (op == ops::kStorageRead)
        return ReadStorage(caller, body);
    if (op == ops::kStorageWrite)
        return WriteStorage(caller, body);
    if (op == ops::kStorageDelete)
        return DeleteStorage(caller, body);
    if (op == ops::kLeaderboardList)
        return ListRecords(body, false);
    // Leaderboards and tournaments share the record listings; the flag is true for tournaments.
    if (op == ops::kLeaderboardAround)
        return ListRecordsAround(body, false);
    if (op == ops::kTournamentList)
        return ListTournaments(body);
    if (op == ops::kTournamentRecords)
        return ListRecords(body, true);
    if (op == ops::kTournamentAround)
        return ListRecordsAround(body, true);
    if (op == ops::kNotificationList)
        return ListNotifications(caller, body);
    if (op == ops::kNotificationDelete)
        return DeleteNotifications(caller, body);
    if (op == ops::kFriendList)
        return ListFriends(caller, body);
    if (op == ops::kFriendAdd)
        return AddFriends(caller, body);
    if (op == ops::kFriendDelete)
        return DeleteFriends(caller, body);
    if (op == ops::kUserGet)
        return GetUsers(body);
    if (op == ops::kChannelMessages)
        return ListChannelMessages(caller, body);
    if (op == ops::kPurchaseValidateGoogle)
        return ValidatePurchase(caller, body);
    throw ApiResponseException(ErrorKind::NotFound, "Unknown operation.");
}

// ---- authentication and sessions ----------------------------------------------------------

Json EmbeddedServer::State::Authenticate(const std::string& op, const Json& body) {
    // Each sign-in method only picks a key and the index to look it up in; finding or creating the
    // account is then common to all. Username and Create matter only when the key is unknown: an
    // existing account keeps its name.
    const std::string username = body.value("Username", std::string());
    const bool create = body.value("Create", true);
    const Variables vars = body.value("Vars", Variables());
    ValidateUsername(username);

    std::map<std::string, std::string>* index = nullptr;
    std::string key;
    std::string password;
    if (op == ops::kAuthenticateEmail) {
        key = Lower(body.value("Email", std::string()));
        password = body.value("Password", std::string());
        if (key.size() < 3 || key.size() > 255 || key.find('@') == std::string::npos)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid email address format.");
        if (password.size() < 8)
            throw ApiResponseException(ErrorKind::InvalidArgument,
                                       "Password must be at least 8 characters long.");
        index = &emails;
    } else if (op == ops::kAuthenticateDevice) {
        key = body.value("Id", std::string());
        if (key.empty() || key.size() > 128)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Device ID is invalid.");
        index = &devices;
    } else {
        const std::string id = body.value("Id", std::string());
        if (id.empty() || id.size() > 65536)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Custom ID is invalid.");
        // The key comes from the resolver if one is set, otherwise from the digest. A resolver can
        // turn an id down by returning an empty key.
        key = customIdResolver ? customIdResolver(id) : DigestOf(id);
        if (key.empty())
            throw ApiResponseException(ErrorKind::InvalidArgument, "Custom ID is invalid.");
        index = &customIds;
    }

    if (auto found = index->find(key); found != index->end()) {
        AccountRecord& account = accounts.at(found->second);
        // An account made by AddAccount has its password hashed at its first email sign-in. If
        // hashing throws, the plain password is still there and the next sign-in tries again.
        if (op == ops::kAuthenticateEmail && !account.unhashedPassword.empty()) {
            Touch(detail::kinds::kAccount, account.userId);
            account.passwordHash = HashPassword(account.unhashedPassword);
            // clear() only resets the length and may leave the bytes in memory, so they are
            // overwritten first.
            sodium_memzero(account.unhashedPassword.data(), account.unhashedPassword.size());
            account.unhashedPassword.clear();
        }
        if (op == ops::kAuthenticateEmail && !PasswordMatches(account.passwordHash, password))
            throw ApiResponseException(ErrorKind::Unauthenticated, "Invalid credentials.");
        return IssueSession(account, vars, false);
    }
    if (!create)
        throw ApiResponseException(ErrorKind::NotFound, "User account not found.");
    // An empty name needs no check, since NewAccountRecord then picks one that is free.
    if (!username.empty() && usernames.count(username))
        throw ApiResponseException(ErrorKind::AlreadyExists, "Username is already in use.");

    AccountRecord& account = NewAccountRecord(gameserver::detail::NewUuid(), username);
    if (op == ops::kAuthenticateEmail) {
        account.email = key;
        account.passwordHash = HashPassword(password);
    } else if (op == ops::kAuthenticateDevice) {
        account.devices.push_back(key);
    } else {
        account.customKey = key;
    }
    (*index)[key] = account.userId;
    return IssueSession(account, vars, true);
}

// Makes an auth and a refresh token from the same claims, which differ only in their expiry, and
// records both under their digests. Each entry keeps its own expiry and variables, so Verify and
// RefreshSession work from the tables and need not decode the token.
Json EmbeddedServer::State::IssueSession(const AccountRecord& account, const Variables& vars,
                                         bool created) {
    LoadSignInSeeds(account.userId);
    const std::int64_t now = NowSeconds();
    const std::int64_t expiresAt = detail::SaturatingAdd(now, options.AuthTokenLifetimeSeconds);
    TokenClaims claims{account.userId, account.username, vars, now, expiresAt};
    const std::string token = EncodeToken(claims);
    claims.ExpiresAt = detail::SaturatingAdd(now, options.RefreshTokenLifetimeSeconds);
    const std::string refresh = EncodeToken(claims);
    const std::string tokenKey = detail::TokenDigest(token);
    const std::string refreshKey = detail::TokenDigest(refresh);
    sessions[tokenKey] = {account.userId, account.username, vars, expiresAt};
    refreshes[refreshKey] = {account.userId, account.username, vars, claims.ExpiresAt};
    Touch(detail::kinds::kSession, tokenKey);
    Touch(detail::kinds::kRefresh, refreshKey);
    return Json{{"Token", token}, {"RefreshToken", refresh}, {"Created", created}};
}

// Issues a new auth token only. The same refresh token is handed back and its expiry is not moved,
// so a full sign-in is needed once it runs out.
Json EmbeddedServer::State::RefreshSession(const Json& body) {
    const std::string token = body.value("RefreshToken", std::string());
    auto found = refreshes.find(detail::TokenDigest(token));
    if (token.empty() || found == refreshes.end())
        throw ApiResponseException(ErrorKind::Unauthenticated, "Refresh token invalid.");
    // The expiry second itself is already too late: with expiresAt at 1000, the token works at 999
    // and is refused at 1000.
    if (NowSeconds() >= found->second.expiresAt)
        throw ApiResponseException(ErrorKind::Unauthenticated, "Refresh token has expired.");
    auto account = accounts.find(found->second.userId);
    if (account == accounts.end())
        throw ApiResponseException(ErrorKind::Unauthenticated, "Refresh token invalid.");
    // A copy, so the stored variables do not change. With {a:1, b:2} stored and {b:3} sent, the
    // new session gets {a:1, b:3}, and the next refresh starts from {a:1, b:2} again.
    Variables vars = found->second.vars;
    for (const auto& [name, value] : body.value("Vars", Variables()))
        vars[name] = value;

    const std::int64_t now = NowSeconds();
    TokenClaims claims{account->second.userId, account->second.username, vars, now,
                       detail::SaturatingAdd(now, options.AuthTokenLifetimeSeconds)};
    const std::string authToken = EncodeToken(claims);
    const std::string tokenKey = detail::TokenDigest(authToken);
    sessions[tokenKey] = {claims.UserId, claims.Username, vars, claims.ExpiresAt};
    Touch(detail::kinds::kSession, tokenKey);
    return Json{{"Token", authToken}, {"RefreshToken", token}, {"Created", false}};
}

// The username is read from the account and not from the session entry, so a rename takes effect
// for sessions that are already open. The variables stay those the session was issued with.
Caller EmbeddedServer::State::Verify(const std::string& authToken) const {
    auto found = sessions.find(detail::TokenDigest(authToken));
    if (authToken.empty() || found == sessions.end())
        throw ApiResponseException(ErrorKind::Unauthenticated, "Auth token invalid.");
    if (NowSeconds() >= found->second.expiresAt)
        throw ApiResponseException(ErrorKind::Unauthenticated, "Auth token has expired.");
    auto account = accounts.find(found->second.userId);
    if (account == accounts.end())
        throw ApiResponseException(ErrorKind::Unauthenticated, "Auth token invalid.");
    return {account->second.userId, account->second.username, found->second.vars,
            found->second.expiresAt};
}

// ---- accounts and users ---------------------------------------------------------------------

std::string EmbeddedServer::State::UniqueUsername() {
    for (;;) {
        std::string name;
        // Each of the ten random bytes becomes one letter: 30 % 26 is 4, which gives 'e'. The loop
        // draws again if the name is taken.
        for (unsigned char byte : gameserver::detail::RandomBytes(10))
            name.push_back(static_cast<char>('a' + byte % 26));
        if (!usernames.count(name))
            return name;
    }
}

// Callers must have checked that the id and a given username are free, because both map entries
// are written without looking. It links only the username; the email, device or custom id index is
// left to the caller.
AccountRecord& EmbeddedServer::State::NewAccountRecord(std::string userId, std::string username) {
    if (username.empty())
        username = UniqueUsername();
    Touch(detail::kinds::kAccount, userId);
    AccountRecord& account = accounts[userId];
    // The id is moved only now, after Touch and the map lookup have used it. The map key is its
    // own copy.
    account.userId = std::move(userId);
    account.username = std::move(username);
    account.createMs = account.updateMs = NowMs();
    usernames[account.username] = account.userId;
    return account;
}

// Every check comes before the first change, so a refused seed leaves no half-made account behind.
// A password is required only together with an email.
std::string EmbeddedServer::State::AddAccount(const NewAccount& seed) {
    const std::string userId = seed.UserId.empty() ? gameserver::detail::NewUuid() : seed.UserId;
    const std::string email = Lower(seed.Email);
    ValidateUsername(seed.Username);
    if (accounts.count(userId))
        throw ApiResponseException(ErrorKind::AlreadyExists, "User id is already in use.");
    if (!seed.Username.empty() && usernames.count(seed.Username))
        throw ApiResponseException(ErrorKind::AlreadyExists, "Username is already in use.");
    if (!email.empty() && emails.count(email))
        throw ApiResponseException(ErrorKind::AlreadyExists, "Email is already in use.");
    if (!email.empty() && seed.Password.size() < 8)
        throw ApiResponseException(ErrorKind::InvalidArgument,
                                   "Password must be at least 8 characters long.");
    for (const auto& device : seed.DeviceIds)
        if (devices.count(device))
            throw ApiResponseException(ErrorKind::AlreadyExists, "Device ID is already in use.");
    // Derived exactly as in Authenticate, otherwise a later custom sign-in would not find this
    // account.
    const std::string customKey =
        seed.CustomId.empty()
            ? ""
            : (customIdResolver ? customIdResolver(seed.CustomId) : DigestOf(seed.CustomId));
    if (!customKey.empty() && customIds.count(customKey))
        throw ApiResponseException(ErrorKind::AlreadyExists, "Custom ID is already in use.");
    detail::RequireJsonObject(seed.Wallet, "The wallet");
    detail::RequireJsonObject(seed.Metadata, "The metadata");

    AccountRecord& account = NewAccountRecord(userId, seed.Username);
    account.displayName = seed.DisplayName;
    account.avatarUrl = seed.AvatarUrl;
    account.wallet = seed.Wallet;
    account.metadata = seed.Metadata;
    if (!email.empty()) {
        account.email = email;
        // Kept in plain form until the first email sign-in, so that adding many accounts does not
        // cost a slow hash for each.
        account.unhashedPassword = seed.Password;
        emails[email] = userId;
    }
    for (const auto& device : seed.DeviceIds) {
        account.devices.push_back(device);
        devices[device] = userId;
    }
    if (!customKey.empty()) {
        account.customKey = customKey;
        customIds[customKey] = userId;
    }
    return userId;
}

// Online and EdgeCount are worked out at the time of the call; the other members are taken from
// the record, with the stored milliseconds formatted as UTC text.
User EmbeddedServer::State::UserOf(const AccountRecord& account) const {
    User user;
    user.Id = account.userId;
    user.Username = account.username;
    user.DisplayName = account.displayName;
    user.AvatarUrl = account.avatarUrl;
    user.LangTag = account.langTag;
    user.Location = account.location;
    user.Timezone = account.timezone;
    user.Metadata = account.metadata;
    user.Online = IsOnline(account.userId);
    user.EdgeCount = EdgeCount(account.userId);
    user.CreateTime = gameserver::detail::FormatUtc(account.createMs);
    user.UpdateTime = gameserver::detail::FormatUtc(account.updateMs);
    return user;
}

Account EmbeddedServer::State::AccountOf(const AccountRecord& account) const {
    Account result;
    result.User = UserOf(account);
    result.Wallet = account.wallet;
    result.Email = account.email;
    for (const auto& device : account.devices)
        result.Devices.push_back({device});
    // This is the derived key, so the client sees the digest or the resolver's result and not the
    // id it signed in with.
    result.CustomId = account.customKey;
    return result;
}

void EmbeddedServer::State::UpdateAccount(const Caller& caller, const AccountUpdate& update) {
    AccountRecord& account = accounts.at(caller.userId);
    Touch(detail::kinds::kAccount, account.userId);
    // Sending the current name again is no change. Without this test the lookup below would find
    // the caller's own entry and report the name as taken.
    if (update.Username && *update.Username != account.username) {
        if (update.Username->empty())
            throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid username.");
        ValidateUsername(*update.Username);
        if (usernames.count(*update.Username))
            throw ApiResponseException(ErrorKind::AlreadyExists, "Username is already in use.");
        // The old entry must go before account.username is overwritten, since that member is the
        // only key to it here.
        usernames.erase(account.username);
        account.username = *update.Username;
        usernames[account.username] = account.userId;
    }
    for (const auto* text : {&update.DisplayName, &update.AvatarUrl, &update.LangTag,
                             &update.Location, &update.Timezone})
        if (*text && (*text)->size() > 255)
            throw ApiResponseException(ErrorKind::InvalidArgument, "Account field is too long.");
    // An optional that is unset leaves the field alone, while one holding an empty string clears
    // it.
    if (update.DisplayName)
        account.displayName = *update.DisplayName;
    if (update.AvatarUrl)
        account.avatarUrl = *update.AvatarUrl;
    if (update.LangTag)
        account.langTag = *update.LangTag;
    if (update.Location)
        account.location = *update.Location;
    if (update.Timezone)
        account.timezone = *update.Timezone;
    account.updateMs = NowMs();
}

Json EmbeddedServer::State::GetUsers(const Json& body) const {
    Json users = Json::array();
    std::set<std::string> seen;
    // Repeated ids are answered once, at their first position. at() relies on ResolveUsers giving
    // only ids of existing accounts.
    for (const auto& id : ResolveUsers(body)) {
        if (!seen.insert(id).second)
            continue;
        users.push_back(UserOf(accounts.at(id)));
    }
    return Json{{"Users", users}};
}

// ---- RPC and purchases --------------------------------------------------------------------------

std::optional<std::string> EmbeddedServer::State::CallRpc(const Caller& caller,
                                                          const std::string& id,
                                                          const std::string& payload,
                                                          bool fromSocket,
                                                          const std::string& sessionId) {
    auto found = rpcs.find(id);
    if (found == rpcs.end())
        throw ApiResponseException(ErrorKind::NotFound, "RPC function not found");
    // The payload is text of its own inside the request and goes to the handler unparsed, so its
    // depth is checked separately.
    detail::RequireNesting(payload, "The payload");
    RpcContext context{caller.userId, caller.username, caller.vars, caller.expiresAt,
                       fromSocket,    sessionId,       self};
    RpcHandler handler = found->second;  // a handler may register others
    return handler(context, payload);
}

namespace {

// A member of another type counts as missing: an orderId given as the number 5 reads as an empty
// string.
std::string Member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Offline validation: the receipt (or the purchase JSON inside it) must name
// the order; nothing is checked with a store.
std::vector<ValidatedPurchase> ReadGoogleReceipt(EmbeddedServer& server, const std::string& userId,
                                                 const std::string& receipt) {
    Json purchase;
    try {
        purchase = Json::parse(receipt);
        // The receipt may be a wrapper whose "json" member holds the purchase as text, as in
        // {"json": "{\"orderId\": \"A1\"}"}. It is then parsed a second time and replaces the
        // wrapper.
        if (purchase.is_object() && purchase.contains("json") && purchase["json"].is_string())
            purchase = Json::parse(purchase["json"].get<std::string>());
    } catch (const Json::exception&) {
        // A failure in either parse leaves null, so the object check below covers broken text and
        // wrong types alike.
        purchase = nullptr;
    }
    if (!purchase.is_object())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid receipt.");
    ValidatedPurchase validated;
    validated.UserId = userId;
    validated.ProductId = Member(purchase, "productId");
    validated.TransactionId = Member(purchase, "orderId");
    // orderId wins when both are present; transactionId is only the fallback. The result must not
    // be empty, because ValidatePurchase uses it as the key in the purchases map.
    if (validated.TransactionId.empty())
        validated.TransactionId = Member(purchase, "transactionId");
    if (validated.TransactionId.empty())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid receipt.");
    validated.Store = "GOOGLE_PLAY_STORE";
    validated.Environment = "SANDBOX";
    validated.ProviderResponse = "{}";
    return {validated};
}

}  // namespace

Json EmbeddedServer::State::ValidatePurchase(const Caller& caller, const Json& body) {
    const std::string receipt = body.value("Receipt", std::string());
    const bool persist = body.value("Persist", true);
    if (receipt.empty())
        throw ApiResponseException(ErrorKind::InvalidArgument, "Invalid receipt.");
    detail::RequireNesting(receipt, "The receipt");
    // A configured validator replaces the built-in reading completely and may return several
    // purchases, or none, for one receipt.
    std::vector<ValidatedPurchase> validated =
        purchaseValidator ? purchaseValidator(*self, caller.userId, receipt)
                          : ReadGoogleReceipt(*self, caller.userId, receipt);
    const std::string now = Now();
    for (auto& purchase : validated) {
        // Looked up by transaction id alone, so a purchase stored for one user also counts as seen
        // when another user sends it.
        auto seen = purchases.find(purchase.TransactionId);
        purchase.SeenBefore = seen != purchases.end();
        if (purchase.SeenBefore) {
            // A repeated purchase reports when it was first stored, although its UpdateTime is the
            // current time.
            purchase.CreateTime = seen->second.CreateTime;
        } else {
            purchase.CreateTime = now;
        }
        if (purchase.PurchaseTime.empty())
            purchase.PurchaseTime = now;
        purchase.UpdateTime = now;
        // With Persist false nothing is stored, so the same receipt is still new on the next call.
        // A stored purchase is never overwritten; the changed times go into the answer only.
        if (persist && !purchase.SeenBefore) {
            purchases[purchase.TransactionId] = purchase;
            Touch(detail::kinds::kPurchase, purchase.TransactionId);
        }
    }
    return Json(ValidatePurchaseResponse{validated});
}

}  // namespace gorvane::gameserver::embedded
