/*
 * Builds session tokens, reads their claims back and judges a session's expiry by a replaceable
 * clock. EncodeToken and DecodeToken are the two ends of one format, and DecodeToken looks only at
 * the claims half. A Session decodes both of its tokens once, on construction, and answers from
 * those copies afterwards. An unreadable auth token stops the construction, while an unreadable
 * refresh token does not.
 */
#include "Platform/GameServer/Session.h"

#include <mutex>
#include <stdexcept>

#include "Platform/GameServer/Detail/Codec.h"
#include "Platform/GameServer/Wire.h"

namespace gorvane::gameserver {

namespace {
std::mutex g_clockMutex;
std::function<std::int64_t()> g_clock;
}  // namespace

std::int64_t SessionNow() {
    {
        // The lock is held while a replaced clock runs, so that function must not call SessionNow
        // or SetSessionClock itself: the mutex is not recursive.
        std::lock_guard lock(g_clockMutex);
        if (g_clock)
            return g_clock();
    }
    // Integer division drops the milliseconds: 1999 gives 1.
    return detail::SystemNowMilliseconds() / 1000;
}

void SetSessionClock(std::function<std::int64_t()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

std::string MaskSecret(const std::string& secret) {
    return secret.empty() ? "(none)" : "********";
}

std::string EncodeToken(const TokenClaims& claims) {
    Json body{{"UserId", claims.UserId},
              {"Username", claims.Username},
              {"Vars", claims.Vars},
              {"IssuedAt", claims.IssuedAt},
              {"ExpiresAt", claims.ExpiresAt}};
    // Base64url text contains no '.', so the first dot of a token marks the end of its claims.
    return detail::Base64UrlEncode(body.dump()) + "." +
           detail::Base64UrlEncode(detail::RandomBytes(32));
}

bool DecodeToken(const std::string& token, TokenClaims& claims) {
    const auto dot = token.find('.');
    // Both halves must have text: ".x" and "x." are refused, "x.y" goes on to decoding.
    if (dot == std::string::npos || dot == 0 || dot + 1 >= token.size())
        return false;
    auto text = detail::Base64UrlDecode(std::string_view(token).substr(0, dot));
    if (!text)
        return false;
    try {
        const Json body = Json::parse(*text);
        if (!body.is_object())
            return false;
        // Filled apart from `claims`, so a failure leaves the caller's record untouched. A missing
        // member takes its default, while one of the wrong type throws and gives false.
        TokenClaims read;
        read.UserId = body.value("UserId", std::string());
        read.Username = body.value("Username", std::string());
        read.Vars = body.value("Vars", Variables());
        read.IssuedAt = body.value("IssuedAt", std::int64_t{0});
        read.ExpiresAt = body.value("ExpiresAt", std::int64_t{0});
        if (read.UserId.empty())
            return false;
        claims = std::move(read);
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

std::shared_ptr<Session> Session::Restore(const std::string& authToken,
                                          const std::string& refreshToken) {
    return std::make_shared<Session>(authToken, refreshToken, false);
}

Session::Session(std::string authToken, std::string refreshToken, bool created)
    : _authToken(std::move(authToken)), _refreshToken(std::move(refreshToken)), _created(created) {
    TokenClaims claims;
    if (_authToken.empty() || !DecodeToken(_authToken, claims))
        throw std::invalid_argument("Invalid token");
    _userId = claims.UserId;
    _username = claims.Username;
    _vars = claims.Vars;
    _createTime = claims.IssuedAt;
    _expireTime = claims.ExpiresAt;
    TokenClaims refresh;
    // An empty refresh token has no dot, so it fails here and the expiry stays 0.
    if (DecodeToken(_refreshToken, refresh))
        _refreshExpireTime = refresh.ExpiresAt;
}

bool Session::IsExpired() const {
    return HasExpired(SessionNow());
}
bool Session::IsRefreshExpired() const {
    return HasRefreshExpired(SessionNow());
}

std::string Session::ToString() const {
    std::string vars;
    // Variables are in key order: a=1 and b=2 give "a: 1, b: 2".
    for (const auto& [key, value] : _vars) {
        if (!vars.empty())
            vars += ", ";
        vars += key + ": " + value;
    }
    return "Session(AuthToken: " + MaskSecret(_authToken) +
           ", RefreshToken: " + MaskSecret(_refreshToken) + ", UserId: " + _userId +
           ", Username: " + _username + ", Created: " + (_created ? "true" : "false") +
           ", CreateTime: " + std::to_string(_createTime) +
           ", ExpireTime: " + std::to_string(_expireTime) +
           ", RefreshExpireTime: " + std::to_string(_refreshExpireTime) + ", Vars: {" + vars + "})";
}

}  // namespace gorvane::gameserver
