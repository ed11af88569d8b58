/*
 * Turns decimal text into GMP integers, for direct callers and for the JSON codec.
 * IsIntegerLiteral decides what counts as an integer; ParseDecimal trims white space before asking
 * it, while the codec applies it to the number's text as it stands. Values that fit in 64 bits
 * come through OnInt or OnUInt, and longer ones are rebuilt from their digits in OnFloat, not from
 * the double.
 */
#include "Platform/Json/BigInteger.h"

#include <stdexcept>

namespace gorvane::json {

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Optional sign then one or more ASCII digits, nothing else.
bool IsIntegerLiteral(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Expects text that has passed IsIntegerLiteral. GMP's parser accepts a leading minus but not a
// plus, so the plus is cut off.
mpz_class FromLiteral(std::string_view literal) {
    if (!literal.empty() && literal.front() == '+') {
        literal.remove_prefix(1);
    }
    return mpz_class(std::string(literal), 10);
}

}  // namespace

std::optional<BigInteger> BigInteger::ParseDecimal(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhite(text.back())) {
        text.remove_suffix(1);
    }
    // " +42 " has become "+42" and passes; "4 2", "1.0" and an empty text give none.
    if (!IsIntegerLiteral(text)) {
        return std::nullopt;
    }
    return BigInteger(FromLiteral(text));
}

BigInteger BigInteger::FromDecimal(std::string_view text) {
    auto value = ParseDecimal(text);
    if (!value) {
        throw std::invalid_argument("not a decimal integer");
    }
    return *value;
}

}  // namespace gorvane::json

namespace gorvane::json::detail {

void Codec<BigInteger>::OnInt(void* target, std::int64_t value, ReadContext&) {
    // mpz has no 64-bit setter on every platform: go through the digits.
    static_cast<BigInteger*>(target)->Value() = mpz_class(std::to_string(value), 10);
}

void Codec<BigInteger>::OnUInt(void* target, std::uint64_t value, ReadContext&) {
    static_cast<BigInteger*>(target)->Value() = mpz_class(std::to_string(value), 10);
}

void Codec<BigInteger>::OnFloat(void* target, double value, std::string_view lexeme,
                                ReadContext& context) {
    // Integers too long for 64 bits arrive here with their text.
    if (!IsIntegerLiteral(lexeme)) {
        // Both 1.5 and 1e3 take this branch: the spelling decides, even though 1e3 is whole.
        FailNotWhole(context, value, lexeme, Expected);
    }
    static_cast<BigInteger*>(target)->Value() = FromLiteral(lexeme);
}

}  // namespace gorvane::json::detail
