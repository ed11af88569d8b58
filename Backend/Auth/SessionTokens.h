#pragma once
// Where the session tokens of the last login are kept: the device's secure credential store,
// under "server.authToken" and "server.refreshToken". Never in plain preferences, never logged.
#include <string>
#include <string_view>

namespace gorvane {

class SessionTokens {
public:
    static constexpr std::string_view AuthTokenKey = "server.authToken";
    static constexpr std::string_view RefreshTokenKey = "server.refreshToken";

    // Writes both tokens; false (logged, without the tokens) when the store could not be
    // written, in which case the tokens still hold for this run.
    static bool Store(std::string_view authToken, std::string_view refreshToken);

    // The stored tokens (empty when none).
    static std::string AuthToken();
    static std::string RefreshToken();
};

}  // namespace gorvane
