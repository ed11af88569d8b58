#pragma once
// The token response of an OAuth sign-in as the in-app web view delivers it: the three tokens,
// the granted scope, the lifetime of the access token in seconds and the token type. Member
// names are the JSON names (the form the game server reads from a custom id). The text form
// masks the tokens, so a response may appear in a log line; the JSON form carries them and is
// for the game server only.
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

struct OAuthTokenResponse {
    json::Text access_token{""};
    json::Text refresh_token{""};
    json::Text id_token{""};
    json::Text scope{""};
    std::int64_t expires_in = 0;
    json::Text token_type{""};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&OAuthTokenResponse::access_token, "access_token"},
            json::Field{&OAuthTokenResponse::refresh_token, "refresh_token"},
            json::Field{&OAuthTokenResponse::id_token, "id_token"},
            json::Field{&OAuthTokenResponse::scope, "scope"},
            json::Field{&OAuthTokenResponse::expires_in, "expires_in"},
            json::Field{&OAuthTokenResponse::token_type, "token_type"},
        };
    }

    // The JSON text of the whole response, tokens included.
    std::string ToJsonText() const;
    // One "name: value" line per member, the three tokens masked.
    std::string ToString() const;
};

}  // namespace gorvane

template <>
struct fmt::formatter<gorvane::OAuthTokenResponse> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const gorvane::OAuthTokenResponse& value, Context& context) const {
        const std::string text = value.ToString();
        return fmt::formatter<std::string_view>::format(std::string_view(text), context);
    }
};
