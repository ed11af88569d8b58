#pragma once
// Decimal28: a 128-bit style decimal number, a 96-bit magnitude with a
// scale of 0 to 28 fraction digits (28 to 29 significant digits), as the
// wallet service's estimate amounts are. Reading a longer number rounds it
// to the nearest value that fits (ties to even); a number whose whole part
// does not fit in 96 bits fails. The scale read is kept, so "1.50" writes
// back as 1.50.
#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Json/detail/Codec.h"

namespace gorvane::json {

class Decimal28 {
public:
    static constexpr int MaxScale = 28;

    Decimal28() = default;
    Decimal28(long value);

    // A number literal ("-12", "0.5", "1e-3", surrounding white space allowed);
    // none when it is not one or does not fit.
    static std::optional<Decimal28> Parse(std::string_view text);
    // Throws std::invalid_argument (not a number) or std::out_of_range.
    static Decimal28 FromText(std::string_view text);

    // Every fraction digit of the scale, "." as the point, "-" for a negative
    // non-zero number.
    std::string ToString() const;
    int Scale() const noexcept { return _scale; }
    bool IsNegative() const noexcept { return _negative; }
    const mpz_class& Magnitude() const noexcept { return _magnitude; }

    // Equal values, whatever their scale (1.5 == 1.50).
    friend bool operator==(const Decimal28& a, const Decimal28& b);

private:
    enum class ParseResult { Ok, NotANumber, TooLarge };
    static ParseResult ParseInto(std::string_view text, Decimal28& out);

    mpz_class _magnitude;
    int _scale = 0;
    bool _negative = false;
};

}  // namespace gorvane::json

namespace gorvane::json::detail {

template <>
struct Codec<Decimal28> : CodecBase<Codec<Decimal28>, Decimal28> {
    static constexpr std::string_view Expected = "a decimal number of at most 96 bits";
    static void OnInt(void* target, std::int64_t value, ReadContext& context);
    static void OnUInt(void* target, std::uint64_t value, ReadContext& context);
    static void OnFloat(void* target, double value, std::string_view lexeme, ReadContext& context);
    // A number in a string, as the service sometimes sends amounts.
    static void OnString(void* target, std::string& value, ReadContext& context);
    static void Write(std::string& out, const Decimal28& value, const WriteOptions&) {
        out += value.ToString();
    }
};

}  // namespace gorvane::json::detail
