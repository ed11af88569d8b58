#pragma once
// The Carv sign-in's OAuth tokens and the authorization code, as the wallet client hands them
// over (JSON text). Member names are the JSON names. The text form masks the tokens and leaves
// the code out; the JSON form carries them and is for the game server only.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <tuple>

#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct CarvCredentials {
    json::Text access_token;
    json::Text refresh_token;
    json::Text id_token;
    json::Text scope;
    json::Text expires_in;
    json::Text token_type;
    json::Text code;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CarvCredentials::access_token, "access_token"},
            json::Field{&CarvCredentials::refresh_token, "refresh_token"},
            json::Field{&CarvCredentials::id_token, "id_token"},
            json::Field{&CarvCredentials::scope, "scope"},
            json::Field{&CarvCredentials::expires_in, "expires_in"},
            json::Field{&CarvCredentials::token_type, "token_type"},
            json::Field{&CarvCredentials::code, "code"},
        };
    }

    std::string ToString() const {
        return credentials::TextForm(access_token, refresh_token, id_token, scope, expires_in,
                                     token_type);
    }
};

}  // namespace gorvane

template <>
struct fmt::formatter<gorvane::CarvCredentials>
    : gorvane::credentials::TextFormFormatter<gorvane::CarvCredentials> {};
