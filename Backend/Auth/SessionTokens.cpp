/*
 * Keeps the two session tokens in the secure store singleton and holds no copy here, so each read
 * goes back to the store.
 */
#include "Backend/Auth/SessionTokens.h"

#include "Platform/Log/Log.h"
#include "Platform/Prefs/SecureStore.h"

namespace gorvane {

bool SessionTokens::Store(std::string_view authToken, std::string_view refreshToken) {
    auto store = prefs::SecureStore::Instance();
    const bool wroteAuth = store->SetString(AuthTokenKey, authToken);
    // Attempted even when the first write failed, so false can also mean that just one token was
    // replaced.
    const bool wroteRefresh = store->SetString(RefreshTokenKey, refreshToken);
    if (!wroteAuth || !wroteRefresh) {
        log::Warning("SessionTokens: the session tokens could not be written to the secure store");
        return false;
    }
    return true;
}

std::string SessionTokens::AuthToken() {
    return prefs::SecureStore::Instance()->GetString(AuthTokenKey);
}

std::string SessionTokens::RefreshToken() {
    return prefs::SecureStore::Instance()->GetString(RefreshTokenKey);
}

}  // namespace gorvane
