/*
 * Reads decimal text into a whole magnitude, a count of fraction digits and a sign, and writes
 * these back as text. Parse and FromText both rest on ParseInto and differ in how they report
 * failure; the codec turns incoming integers, floats and strings into text and sends them through
 * Parse too. After a successful parse the magnitude is below 2^96, the scale lies between 0 and
 * MaxScale, and zero is not negative.
 */
#include "Platform/Json/Decimal28.h"

#include <stdexcept>

namespace gorvane::json {

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// 2^96 is the first magnitude that does not fit, hence the >= where it is compared. It is computed
// once, on first use.
const mpz_class& Limit() {
    static const mpz_class limit = [] {
        mpz_class value;
        mpz_ui_pow_ui(value.get_mpz_t(), 2, 96);
        return value;
    }();
    return limit;
}

mpz_class PowerOfTen(unsigned long exponent) {
    mpz_class value;
    mpz_ui_pow_ui(value.get_mpz_t(), 10, exponent);
    return value;
}

// value / 10^digits, rounded to the nearest, ties to even.
mpz_class DivideRounding(const mpz_class& value, unsigned long digits) {
    const mpz_class divisor = PowerOfTen(digits);
    mpz_class quotient;
    mpz_class remainder;
    // Floor division leaves a remainder from 0 to divisor - 1, so rounding up is a plain
    // increment. Dropping one digit, 25 gives 2 and an exact half and stays at the even 2, while
    // 35 gives 3 and becomes 4.
    mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), value.get_mpz_t(),
                divisor.get_mpz_t());
    const int half = cmp(remainder * 2, divisor);
    if (half > 0 || (half == 0 && mpz_odd_p(quotient.get_mpz_t()))) {
        ++quotient;
    }
    return quotient;
}

}  // namespace

// Converted to mpz_class before the minus is applied, because negating the smallest long directly
// would overflow.
Decimal28::Decimal28(long value) : _magnitude(value < 0 ? -mpz_class(value) : mpz_class(value)) {
    _negative = value < 0;
}

Decimal28::ParseResult Decimal28::ParseInto(std::string_view text, Decimal28& out) {
    while (!text.empty() && IsWhite(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhite(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits from both sides of the point run together, and fraction counts those after it:
    // "12.50" gives "1250" and 2. Either side may be empty, so ".5" and "5." are accepted.
    std::string digits;
    long fraction = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) {
        return ParseResult::NotANumber;
    }
    long exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E') {
            return ParseResult::NotANumber;
        }
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == text.size()) {
            return ParseResult::NotANumber;
        }
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return ParseResult::NotANumber;
            }
            // Digits past this bound are still checked but no longer added, so the exponent stays
            // at or below 999999 and cannot overflow.
            if (exponent < 100000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    mpz_class magnitude(digits, 10);
    // The value is magnitude / 10^scale. "1.5e3" has one fraction digit and exponent 3, so the
    // scale is -2 and 15 is multiplied up to 1500 with scale 0.
    long scale = fraction - exponent;
    if (scale < 0) {
        // 10^41 is already above 2^96, so a non-zero number is refused here before a huge power is
        // computed.
        if (magnitude != 0 && -scale > 40) {
            return ParseResult::TooLarge;
        }
        magnitude *= PowerOfTen(static_cast<unsigned long>(-scale));
        scale = 0;
    }
    // For "1e-31" three digits must go and only one is there; 3 > 2, so the result is 0 without a
    // division.
    if (scale > MaxScale && static_cast<std::size_t>(scale - MaxScale) > digits.size() + 1) {
        magnitude = 0;  // far below the smallest step
        scale = MaxScale;
    } else if (scale > MaxScale) {
        magnitude = DivideRounding(magnitude, static_cast<unsigned long>(scale - MaxScale));
        scale = MaxScale;
    }
    // Too many significant digits cost fraction digits, one per round. When none are left to give
    // up, the whole part itself is too large.
    while (magnitude >= Limit()) {
        if (scale == 0) {
            return ParseResult::TooLarge;
        }
        magnitude = DivideRounding(magnitude, 1);
        --scale;
    }
    // Written only on success, so a failed parse leaves out as it was. "-0.0" loses its sign but
    // keeps scale 1, and writes back as 0.0.
    out._magnitude = std::move(magnitude);
    out._scale = static_cast<int>(scale);
    out._negative = negative && out._magnitude != 0;
    return ParseResult::Ok;
}

std::optional<Decimal28> Decimal28::Parse(std::string_view text) {
    Decimal28 value;
    if (ParseInto(text, value) != ParseResult::Ok) {
        return std::nullopt;
    }
    return value;
}

Decimal28 Decimal28::FromText(std::string_view text) {
    Decimal28 value;
    switch (ParseInto(text, value)) {
        case ParseResult::Ok:
            return value;
        case ParseResult::NotANumber:
            throw std::invalid_argument("not a decimal number");
        case ParseResult::TooLarge:
            break;
    }
    throw std::out_of_range("the number does not fit in a 96-bit decimal");
}

std::string Decimal28::ToString() const {
    std::string digits = _magnitude.get_str(10);
    const auto scale = static_cast<std::size_t>(_scale);
    if (scale > 0) {
        if (digits.size() <= scale) {
            // Leaves at least one digit before the point: magnitude 5 with scale 3 becomes "0005",
            // then "0.005".
            digits.insert(0, scale + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - scale, 1, '.');
    }
    return _negative ? "-" + digits : digits;
}

bool operator==(const Decimal28& a, const Decimal28& b) {
    if (a._negative != b._negative) {
        return a._magnitude == 0 && b._magnitude == 0;
    }
    if (a._scale == b._scale) {
        return a._magnitude == b._magnitude;
    }
    // The side with fewer fraction digits is scaled up, so nothing is rounded: for 1.5 and 1.50,
    // 15 * 10 is compared with 150.
    return a._scale < b._scale
               ? a._magnitude * PowerOfTen(static_cast<unsigned long>(b._scale - a._scale)) ==
                     b._magnitude
               : b._magnitude * PowerOfTen(static_cast<unsigned long>(a._scale - b._scale)) ==
                     a._magnitude;
}

}  // namespace gorvane::json

namespace gorvane::json::detail {

namespace {

void ReadLiteral(void* target, std::string_view literal, ReadContext& context) {
    auto value = Decimal28::Parse(literal);
    if (!value) {
        // Text that is no number and a number that is too large both end in this error. The call
        // must not return, as the value is dereferenced next.
        FailOutOfRange(context, literal, Codec<Decimal28>::Expected);
    }
    *static_cast<Decimal28*>(target) = std::move(*value);
}

}  // namespace

void Codec<Decimal28>::OnInt(void* target, std::int64_t value, ReadContext& context) {
    ReadLiteral(target, std::to_string(value), context);
}

void Codec<Decimal28>::OnUInt(void* target, std::uint64_t value, ReadContext& context) {
    ReadLiteral(target, std::to_string(value), context);
}

void Codec<Decimal28>::OnFloat(void* target, double value, std::string_view lexeme,
                               ReadContext& context) {
    // Only a number without its source text is formatted from the double; otherwise the digits are
    // read as written.
    if (lexeme.empty()) {
        std::string text;
        AppendDouble(text, value);
        ReadLiteral(target, text, context);
        return;
    }
    ReadLiteral(target, lexeme, context);
}

void Codec<Decimal28>::OnString(void* target, std::string& value, ReadContext& context) {
    ReadLiteral(target, value, context);
}

}  // namespace gorvane::json::detail
