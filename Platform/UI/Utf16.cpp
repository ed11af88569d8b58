/*
 * Walks UTF-8 bytes one code point at a time and counts what each would take in UTF-16. Decode,
 * Length and Truncate share the same decoder, so they agree on how malformed bytes are split.
 */
#include "Platform/UI/Utf16.h"

namespace gorvane::ui::utf16 {

namespace {
// Decodes one code point at `i`, advancing it; malformed input gives U+FFFD
// and skips one byte.
char32_t Next(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        // The bounds test comes first, so a sequence cut off by the end of the text is never read
        // past it.
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Lead bytes C0 and C1 are left out because they could only spell values below 0x80 in two
    // bytes.
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
        i += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
        // Rejects overlong forms and surrogates. E2 82 AC passes as 0x2000 + 0x80 + 0x2C = U+20AC.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    // Only the lead byte is skipped, so a truncated E2 82 yields two U+FFFD and decoding resumes
    // at the next byte.
    ++i;
    return 0xFFFD;
}
}  // namespace

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    // Each code point uses at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(Next(text, i));
    return out;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) units += Units(Next(text, i));
    return units;
}

std::string Truncate(std::string_view text, std::size_t limit) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        const char32_t c = Next(text, next);
        // Stops before a character that would straddle the limit: "a" plus an emoji needs 3 units,
        // so a limit of 2 keeps just "a". Malformed bytes count one unit each and are copied
        // unchanged.
        if (units + Units(c) > limit) break;
        units += Units(c);
        i = next;
    }
    return std::string(text.substr(0, i));
}

}  // namespace gorvane::ui::utf16
