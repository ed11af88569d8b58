/*
 * Renders a token response in two forms: JSON built from its declared members, and masked text
 * that needs the numeric lifetime turned into text first.
 */
#include "UI/Authentication/OAuthTokenResponse.h"

#include "Kavrin/Scripts/Records/KavrinCredentials.h"
#include "Platform/Json/Json.h"
#include "Platform/Text/Format.h"

namespace gorvane {

std::string OAuthTokenResponse::ToJsonText() const {
    return json::ToJson(*this);
}

std::string OAuthTokenResponse::ToString() const {
    return credentials::TextForm(access_token, refresh_token, id_token, scope,
                                 json::Text(text::ToText(expires_in)), token_type);
}

}  // namespace gorvane
