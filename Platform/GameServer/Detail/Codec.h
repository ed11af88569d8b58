#pragma once
// Small encodings shared by the client and the embedded server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gorvane::gameserver::detail {

// URL-safe base64 without padding.
std::string Base64UrlEncode(std::string_view bytes);
// None when `text` is not URL-safe base64.
std::optional<std::string> Base64UrlDecode(std::string_view text);

// Standard base64 with padding (match-state bodies on the wire).
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// "yyyy-MM-ddTHH:mm:ssZ" of a time in milliseconds since 1970-01-01 UTC.
std::string FormatUtc(std::int64_t unixMilliseconds);

// `count` random bytes from the system's secure generator.
std::string RandomBytes(std::size_t count);
// A random version-4 UUID in its usual text form.
std::string NewUuid();

// Milliseconds since 1970-01-01 UTC on the system clock.
std::int64_t SystemNowMilliseconds();

}  // namespace gorvane::gameserver::detail
