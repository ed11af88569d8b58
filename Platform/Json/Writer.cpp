/*
 * Appends JSON strings and floating-point numbers to a growing output text. AppendString copies
 * ordinary bytes in runs and breaks a run at a byte that needs an escape or is not valid UTF-8, so
 * the result is valid UTF-8 whatever the input. AppendFloat and AppendDouble first offer the value
 * to AppendSpecial, which takes NaN and the infinities, and pass finite values on to AppendNumber.
 * No state is kept between calls, and what the output already holds stays in place.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "Platform/Json/detail/Writer.h"
#include "Platform/Text/Hex.h"

namespace gorvane::json::detail {

namespace {

// Length of the valid UTF-8 sequence at `text[i]` (a byte of 0x80 or more),
// or 0 when it is not valid.
std::size_t Utf8Length(std::string_view text, std::size_t i) noexcept {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    auto continuation = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    unsigned char lead = byte(i);
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(i + 1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(i + 1) || !continuation(i + 2)) {
            return 0;
        }
        unsigned char second = byte(i + 1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) {
            return 0;  // overlong, or a surrogate
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) {
            return 0;
        }
        unsigned char second = byte(i + 1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return 0;  // overlong, or beyond U+10FFFF
        }
        return 4;
    }
    return 0;
}

void AppendEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            // Only control characters below 0x20 get here, so two hex digits are enough: 0x01
            // becomes a backslash followed by u0001.
            char escape[6] = {'\\', 'u', '0', '0', text::HexDigit(c >> 4), text::HexDigit(c)};
            out.append(escape, sizeof(escape));
        }
    }
}

// Appends the shortest text of a finite number, with ".0" for whole numbers.
template <class F>
void AppendNumber(std::string& out, F value) {
    char buffer[64];
    // Without a format, to_chars gives the shortest text that reads back to the same F. That is
    // far below 64 characters, so the buffer cannot run out.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::size_t length = static_cast<std::size_t>(result.ptr - buffer);
    out.append(buffer, length);
    // The value 3.0 comes out as "3" and gets ".0". A text such as "1e+30" already shows that it
    // is not an integer and stays as it is.
    if (std::memchr(buffer, '.', length) == nullptr &&
        std::memchr(buffer, 'e', length) == nullptr) {
        out += ".0";
    }
}

// JSON has no number for these values, so they travel as strings. False means that nothing was
// appended.
template <class F>
bool AppendSpecial(std::string& out, F value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    } else {
        return false;
    }
    return true;
}

}  // namespace

void AppendString(std::string& out, std::string_view value) {
    out.reserve(out.size() + value.size() + 2);
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    while (i < value.size()) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            std::size_t length = Utf8Length(value, i);
            if (length > 0) {
                i += length;
                continue;
            }
            out.append(value.data() + run, i - run);
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
        } else {
            // The pending run goes out before the escape to keep the order. For a"b, that is the
            // run "a", then the escaped quote, and a new run starts at "b".
            out.append(value.data() + run, i - run);
            AppendEscape(out, c);
        }
        ++i;
        run = i;
    }
    out.append(value.data() + run, value.size() - run);
    out += '"';
}

void AppendFloat(std::string& out, float value) {
    if (!AppendSpecial(out, value)) {
        AppendNumber(out, value);
    }
}

void AppendDouble(std::string& out, double value) {
    if (!AppendSpecial(out, value)) {
        AppendNumber(out, value);
    }
}

}  // namespace gorvane::json::detail
