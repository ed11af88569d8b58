/*
 * Builds the text form shared by both credentials records, showing of a token only whether it is
 * present.
 */
#include <fmt/format.h>

#include "Kavrin/Scripts/Records/KavrinCredentials.h"

namespace gorvane::credentials {

std::string MaskToken(const json::Text& token) {
    // The mask is a fixed text, so neither the token's length nor its characters reach the output.
    return token.empty() ? std::string("(none)") : std::string(json::Secret::Mask);
}

std::string TextForm(const json::Text& accessToken, const json::Text& refreshToken,
                     const json::Text& idToken, const json::Text& scope,
                     const json::Text& expiresIn, const json::Text& tokenType) {
    return fmt::format(
        "access_token: {}\nrefresh_token: {}\nid_token: {}\nscope: {}\nexpires_in: {}\n"
        "token_type: {}",
        MaskToken(accessToken), MaskToken(refreshToken), MaskToken(idToken), scope.Str(),
        expiresIn.Str(), tokenType.Str());
}

}  // namespace gorvane::credentials
