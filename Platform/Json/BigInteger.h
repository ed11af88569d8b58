#pragma once
// BigInteger: a whole number of any size (GMP), travelling as a raw JSON
// number literal, however many digits it has. Reading takes an integer
// literal (not a fraction or an exponent form); writing puts back its digits.
#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/detail/Codec.h"

namespace gorvane::json {

class BigInteger {
public:
    BigInteger() = default;
    BigInteger(long value) : _value(value) {}
    explicit BigInteger(mpz_class value) : _value(std::move(value)) {}

    // Decimal digits with an optional sign and surrounding white space; none
    // for anything else.
    static std::optional<BigInteger> ParseDecimal(std::string_view text);
    // Throws std::invalid_argument where ParseDecimal gives none.
    static BigInteger FromDecimal(std::string_view text);

    const mpz_class& Value() const noexcept { return _value; }
    mpz_class& Value() noexcept { return _value; }
    // Decimal digits, "-" in front of a negative number.
    std::string ToString() const { return _value.get_str(10); }
    int Sign() const noexcept { return sgn(_value); }

    friend bool operator==(const BigInteger& a, const BigInteger& b) noexcept {
        return a._value == b._value;
    }

private:
    mpz_class _value;
};

}  // namespace gorvane::json

namespace gorvane::json::detail {

template <>
struct Codec<BigInteger> : CodecBase<Codec<BigInteger>, BigInteger> {
    static constexpr std::string_view Expected = "an integer";
    static void OnInt(void* target, std::int64_t value, ReadContext&);
    static void OnUInt(void* target, std::uint64_t value, ReadContext&);
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext& context);
    static void Write(std::string& out, const BigInteger& value, const WriteOptions&) {
        out += value.ToString();
    }
};

}  // namespace gorvane::json::detail
