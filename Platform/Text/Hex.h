#pragma once
// Hexadecimal digits: the one hex encoder (digests, ids, percent and JSON escapes) and the one
// digit reader (colours, escapes, amounts).
#include <cstddef>
#include <span>
#include <string>

namespace gorvane::text {

enum class HexCase { Lower, Upper };

// The digit of `nibble` (its low four bits).
constexpr char HexDigit(unsigned nibble, HexCase letters = HexCase::Lower) {
    constexpr char kLower[] = "0123456789abcdef";
    constexpr char kUpper[] = "0123456789ABCDEF";
    return (letters == HexCase::Upper ? kUpper : kLower)[nibble & 0xF];
}

// The value of the hex digit `c` (either case), or -1 when `c` is not one.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the two digits of `byte`, high nibble first.
inline void AppendHex(std::string& out, unsigned char byte, HexCase letters = HexCase::Lower) {
    out.push_back(HexDigit(byte >> 4, letters));
    out.push_back(HexDigit(byte, letters));
}

// Two lower-case digits per byte, in order.
inline std::string ToHex(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes)
        AppendHex(out, byte);
    return out;
}

}  // namespace gorvane::text
