/*
 * Splits a token at its dots, decodes the parts and reads the expiry from the middle one; the
 * expiry and validity checks all rest on that number. The forms without a time pass UtcNow() to
 * those with one. A malformed token throws instead of counting as expired.
 */
#include "Kavrin/Scripts/JwtUtils.h"

#include <stdexcept>
#include <vector>

#include "Kavrin/Scripts/Records/KavrinRecords.h"
#include "Platform/Engine/Engine.h"
#include "Platform/GameServer/Detail/Codec.h"

namespace gorvane::kavrin {

std::string JwtUtils::Base64UrlDecode(std::string_view text) {
    std::string standard(text);
    for (char& c : standard) {
        if (c == '-') {
            c = '+';
        } else if (c == '_') {
            c = '/';
        }
    }
    // The url form leaves off the padding that fills base64 to groups of four: "YQ" has two
    // characters over and becomes "YQ==", which decodes to "a". One character over cannot hold a
    // whole byte, so it is refused.
    switch (standard.size() % 4) {
        case 0:
            break;
        case 2:
            standard += "==";
            break;
        case 3:
            standard += "=";
            break;
        default:
            throw std::invalid_argument("Illegal base64url string!");
    }
    auto bytes = gameserver::detail::Base64Decode(standard);
    if (!bytes) {
        throw std::invalid_argument("The input is not a valid Base-64 string.");
    }
    return *bytes;
}

std::string JwtUtils::Base64UrlEncode(std::string_view bytes) {
    std::string text = gameserver::detail::Base64Encode(bytes);
    // Padding stands only at the end, so cutting at the first "=" removes all of it.
    if (const auto pad = text.find('='); pad != std::string::npos) {
        text.resize(pad);
    }
    for (char& c : text) {
        if (c == '+') {
            c = '-';
        } else if (c == '/') {
            c = '_';
        }
    }
    return text;
}

std::int64_t JwtUtils::GetTokenExpirationTime(std::string_view token) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = token.find('.', start);
        // Without a further dot, npos is passed as the length and the last part runs to the end. A
        // trailing dot therefore yields an empty last part.
        parts.push_back(token.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (parts.size() != 3) {
        throw std::invalid_argument("Token must consist from 3 delimited by dot parts");
    }
    // The decoded signature and header are dropped; decoding them only makes the token fail when
    // either is not base64url.
    Base64UrlDecode(parts[2]);
    Base64UrlDecode(parts[0]);
    const std::string payload = Base64UrlDecode(parts[1]);
    try {
        return ReadJson<JwtPayload>(payload).exp;
    } catch (const json::JsonError& error) {
        throw std::invalid_argument(error.what());
    }
}

std::chrono::system_clock::time_point JwtUtils::UtcNow() {
    if (engine::Engine* current = engine::Engine::Current()) {
        return current->time().UtcNow();
    }
    return std::chrono::system_clock::now();
}

bool JwtUtils::IsTokenExpired(std::string_view token, std::chrono::system_clock::time_point now) {
    const std::int64_t exp = GetTokenExpirationTime(token);
    const auto nowSeconds =
        std::chrono::duration_cast<std::chrono::duration<double>>(now.time_since_epoch()).count();
    // The current time keeps its fraction: an exp of 100 is still good at 100.0 but expired at
    // 100.5.
    return static_cast<double>(exp) < nowSeconds;
}

bool JwtUtils::IsTokenExpired(std::string_view token) {
    return IsTokenExpired(token, UtcNow());
}

bool JwtUtils::IsTokenValid(std::string_view token, std::chrono::system_clock::time_point now) {
    // The empty test must come first, because IsTokenExpired throws for an empty token.
    return !token.empty() && !IsTokenExpired(token, now);
}

bool JwtUtils::IsTokenValid(std::string_view token) {
    return IsTokenValid(token, UtcNow());
}

}  // namespace gorvane::kavrin
