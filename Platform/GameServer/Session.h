#pragma once
// A game-server session: the auth token that every call presents, the refresh
// token that renews it, and the facts the tokens carry (user id, user name,
// variables, times). Sessions are immutable; a refresh gives a new one.
//
// A session token is readable text "<claims>.<secret>": base64 of a JSON
// object of claims, then a random secret. The client reads the claims (so a
// session can be restored from stored tokens without a server call); the
// server accepts only tokens it issued.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/GameServer/Records.h"

namespace gorvane::gameserver {

class ISession {
public:
    virtual ~ISession() = default;

    virtual const std::string& AuthToken() const = 0;
    virtual const std::string& RefreshToken() const = 0;
    virtual const std::string& UserId() const = 0;
    virtual const std::string& Username() const = 0;
    virtual const Variables& Vars() const = 0;
    // True when the authentication that gave this session created the account.
    virtual bool Created() const = 0;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t CreateTime() const = 0;
    virtual std::int64_t ExpireTime() const = 0;
    virtual std::int64_t RefreshExpireTime() const = 0;

    // Judged by the session clock (SessionNow).
    virtual bool IsExpired() const = 0;
    virtual bool HasExpired(std::int64_t at) const = 0;
    virtual bool IsRefreshExpired() const = 0;
    virtual bool HasRefreshExpired(std::int64_t at) const = 0;

    // A readable form for logs; the tokens are masked.
    virtual std::string ToString() const = 0;
};

class Session final : public ISession {
public:
    // Throws std::invalid_argument("Invalid token") when `authToken` is empty
    // or not a session token. A refresh token that cannot be read leaves the
    // refresh expiry at 0 (already expired).
    static std::shared_ptr<Session> Restore(const std::string& authToken,
                                            const std::string& refreshToken);
    Session(std::string authToken, std::string refreshToken, bool created);

    const std::string& AuthToken() const override { return _authToken; }
    const std::string& RefreshToken() const override { return _refreshToken; }
    const std::string& UserId() const override { return _userId; }
    const std::string& Username() const override { return _username; }
    const Variables& Vars() const override { return _vars; }
    bool Created() const override { return _created; }
    std::int64_t CreateTime() const override { return _createTime; }
    std::int64_t ExpireTime() const override { return _expireTime; }
    std::int64_t RefreshExpireTime() const override { return _refreshExpireTime; }
    bool IsExpired() const override;
    bool HasExpired(std::int64_t at) const override { return at >= _expireTime; }
    bool IsRefreshExpired() const override;
    bool HasRefreshExpired(std::int64_t at) const override { return at >= _refreshExpireTime; }
    std::string ToString() const override;

private:
    std::string _authToken;
    std::string _refreshToken;
    bool _created;
    std::string _userId;
    std::string _username;
    Variables _vars;
    std::int64_t _createTime = 0;
    std::int64_t _expireTime = 0;
    std::int64_t _refreshExpireTime = 0;
};

// The clock sessions judge expiry by, in seconds since 1970-01-01 UTC: the
// system clock unless a test replaced it. Thread-safe.
std::int64_t SessionNow();
// Replaces the session clock; an empty function restores the system clock.
void SetSessionClock(std::function<std::int64_t()> clock);

// The text that stands for a secret in every text form: "(none)" for an empty
// one, a fixed mask otherwise. No part of the secret is kept.
std::string MaskSecret(const std::string& secret);

// The claims of session tokens, shared with the server that issues them.
struct TokenClaims {
    std::string UserId;
    std::string Username;
    Variables Vars;
    std::int64_t IssuedAt = 0;
    std::int64_t ExpiresAt = 0;
};
// "<claims>.<secret>" with a fresh random secret.
std::string EncodeToken(const TokenClaims& claims);
// False when `token` is not of that form.
bool DecodeToken(const std::string& token, TokenClaims& claims);

}  // namespace gorvane::gameserver
