#pragma once
// Reads the expiry of a JSON web token without checking its signature: enough to decide whether
// a session is signed in and whether its token needs a refresh.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace gorvane::kavrin {

class JwtUtils {
public:
    // The payload's "exp" (seconds since 1970; 0 when absent). Throws std::invalid_argument for a
    // token that is not three base64url parts or whose payload is not JSON.
    static std::int64_t GetTokenExpirationTime(std::string_view token);
    // The exp second lies strictly before `now`.
    static bool IsTokenExpired(std::string_view token, std::chrono::system_clock::time_point now);
    static bool IsTokenExpired(std::string_view token);
    // False for an empty token; otherwise not expired. Throws for a malformed token.
    static bool IsTokenValid(std::string_view token, std::chrono::system_clock::time_point now);
    static bool IsTokenValid(std::string_view token);

    // The clock these use: the engine's UTC clock while a world runs, else the system's.
    static std::chrono::system_clock::time_point UtcNow();

    static std::string Base64UrlDecode(std::string_view text);
    static std::string Base64UrlEncode(std::string_view bytes);
};

}  // namespace gorvane::kavrin
