/*
 * Turns bytes into base64 text and back, formats millisecond times as UTC, and makes random bytes
 * and UUIDs. The public base64 functions differ only in the libsodium variant they hand to the
 * shared Encode and Decode. Those two and RandomBytes initialise libsodium first; NewUuid gets
 * this through RandomBytes.
 */
#include "Platform/GameServer/Detail/Codec.h"

#include <sodium.h>

#include <chrono>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "Platform/Text/Hex.h"

namespace gorvane::gameserver::detail {

namespace {

void EnsureSodium() {
    // Runs once, even with several threads calling; a failure is remembered, so later calls throw
    // too.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Encode(std::string_view bytes, int variant) {
    EnsureSodium();
    const std::size_t length = sodium_base64_encoded_len(bytes.size(), variant);
    std::string out(length, '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(length - 1);  // the terminating zero
    return out;
}

std::optional<std::string> Decode(std::string_view text, int variant) {
    EnsureSodium();
    // Four characters carry three bytes; the extra 3 covers the rounding down for short or
    // unpadded text.
    std::string out(text.size() * 3 / 4 + 3, '\0');
    std::size_t written = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &written, &end, variant) != 0)
        return std::nullopt;
    // Given an end pointer, the decoder can succeed after stopping at a foreign character, so a
    // partial read is refused here.
    if (end != text.data() + text.size())
        return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    return Encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    return Decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string Base64Encode(std::string_view bytes) {
    return Encode(bytes, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<std::string> Base64Decode(std::string_view text) {
    return Decode(text, sodium_base64_VARIANT_ORIGINAL);
}

std::string FormatUtc(std::int64_t unixMilliseconds) {
    std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
    // Division rounds toward zero, so negative times step down: -1 ms gives second -1 (23:59:59),
    // while -1000 ms is already exact.
    if (unixMilliseconds < 0 && unixMilliseconds % 1000 != 0)
        --seconds;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::string RandomBytes(std::size_t count) {
    EnsureSodium();
    std::string out(count, '\0');
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string NewUuid() {
    std::string bytes = RandomBytes(16);
    // The high four bits hold version 4: 0xFF becomes 0x4F.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits hold the variant, 10: 0xFF becomes 0xBF.
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        text::AppendHex(out, static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

std::int64_t SystemNowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace gorvane::gameserver::detail
