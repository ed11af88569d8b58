#pragma once
// The wallet sign-in's OAuth tokens, as the wallet client hands them over (JSON text). Member
// names are the JSON names. The text form masks the three tokens, so a record can be written
// into a log line; the JSON form carries them and is for the game server only.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

namespace credentials {
// Stands for a token in a text form: "(none)" for an empty one, a fixed mask otherwise.
std::string MaskToken(const json::Text& token);
// "name: value" lines in the order of the text form, the tokens masked.
std::string TextForm(const json::Text& accessToken, const json::Text& refreshToken,
                     const json::Text& idToken, const json::Text& scope,
                     const json::Text& expiresIn, const json::Text& tokenType);
}  // namespace credentials

struct KavrinCredentials {
    json::Text access_token;
    json::Text refresh_token;
    json::Text id_token;
    json::Text scope;
    json::Text expires_in;
    json::Text token_type;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&KavrinCredentials::access_token, "access_token"},
            json::Field{&KavrinCredentials::refresh_token, "refresh_token"},
            json::Field{&KavrinCredentials::id_token, "id_token"},
            json::Field{&KavrinCredentials::scope, "scope"},
            json::Field{&KavrinCredentials::expires_in, "expires_in"},
            json::Field{&KavrinCredentials::token_type, "token_type"},
        };
    }

    // One "name: value" line per member, in member order, the three tokens masked.
    std::string ToString() const {
        return credentials::TextForm(access_token, refresh_token, id_token, scope, expires_in,
                                     token_type);
    }
};

}  // namespace gorvane

namespace gorvane::credentials {
// Formats a credentials record as its masked text form.
template <class T>
struct TextFormFormatter : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const T& value, Context& context) const {
        const std::string text = value.ToString();
        return fmt::formatter<std::string_view>::format(std::string_view(text), context);
    }
};
}  // namespace gorvane::credentials

template <>
struct fmt::formatter<gorvane::KavrinCredentials>
    : gorvane::credentials::TextFormFormatter<gorvane::KavrinCredentials> {};
