/*
 * Turns numbers and other arguments into text without consulting the locale: the point is always
 * '.' and the group separator ','. FormatArgs walks the template and hands each item to
 * FormatValue, which writes text, chars and bools directly and sends numbers to a default,
 * standard or custom format. Integers in the D, F, N, P and custom formats, and finite floats in
 * every format, first become a Decimal, so scaling and rounding work on decimal digits rather than
 * binary values. Malformed templates and unsupported number formats throw FormatError. Nothing is
 * shared between calls.
 */
#include "Platform/Text/Format.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "Platform/Text/Strings.h"

namespace gorvane::text {
namespace {

// A finite number as decimal digits: value = 0.d1 d2 d3 ... x 10^exponent, with no leading or
// trailing zero digits (zero has no digits).
struct Decimal {
    // May stay true after rounding has left no digits, so code that writes the sign also checks
    // IsZero; otherwise -0.001 at two decimals would print as "-0.00".
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }

    // Restores the no-outer-zeros rule after digits were filled in or rounded. Dropping a leading
    // zero lowers the exponent, dropping a trailing one does not: "00120" with exponent 5 becomes
    // "12" with exponent 3, still 120.
    void Normalize() {
        size_t lead = digits.find_first_not_of('0');
        if (lead == std::string::npos) {
            digits.clear();
            exponent = 0;
            return;
        }
        digits.erase(0, lead);
        exponent -= static_cast<int>(lead);
        digits.erase(digits.find_last_not_of('0') + 1);
    }

    // Rounds half away from zero to `decimals` digits after the point.
    void Round(int decimals) {
        // How many leading digits survive. For 2.345 at two decimals, digits "2345" and exponent 1
        // give keep 3, and the '5' at index 3 rounds "234" up to "235".
        const long keep = static_cast<long>(exponent) + decimals;
        if (keep >= static_cast<long>(digits.size()))
            return;
        // The first digit lies at least one place beyond the rounding digit, so the value cannot
        // round up: 0.004 at one decimal gives keep -1 and becomes zero. A keep of exactly 0 goes
        // on, because 0.5 at no decimals must still become 1.
        if (keep < 0) {
            digits.clear();
            exponent = 0;
            return;
        }
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            long i = keep - 1;
            for (; i >= 0; --i) {
                char& digit = digits[static_cast<size_t>(i)];
                if (digit != '9') {
                    ++digit;
                    break;
                }
                digit = '0';
            }
            // The carry ran through every kept digit, or none was kept. 9.99 at one decimal turns
            // "99" into "00", then "100" with exponent 2, which Normalize trims to "1": the value
            // 10.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
        Normalize();
    }

    // The digits before the point, "" for a value below 1.
    std::string IntegerDigits() const {
        if (exponent <= 0)
            return {};
        std::string result = digits.substr(0, static_cast<size_t>(exponent));
        // Normalize removed the trailing zeros, so they are put back here: 1200 is held as "12"
        // with exponent 4.
        result.append(static_cast<size_t>(exponent) - result.size(), '0');
        return result;
    }

    // Digit i (0-based) after the point.
    char FractionDigit(int i) const {
        // A negative index is a zero between the point and the first digit, and one past the end
        // is a trimmed zero. 0.05 is "5" with exponent -1, so place 0 gives '0' and place 1 gives
        // '5'.
        const long index = static_cast<long>(exponent) + i;
        if (index < 0 || index >= static_cast<long>(digits.size()))
            return '0';
        return digits[static_cast<size_t>(index)];
    }
};

// The digit count before trimming is the exponent, so it must be taken before Normalize: 1200 has
// exponent 4 and then keeps only "12". Zero ends up with no digits.
Decimal FromUnsigned(std::uint64_t value, bool negative) {
    Decimal number;
    number.negative = negative;
    number.digits = std::to_string(value);
    number.exponent = static_cast<int>(number.digits.size());
    number.Normalize();
    return number;
}

Decimal FromSigned(std::int64_t value) {
    // Negating in unsigned arithmetic keeps the smallest int64 valid; its magnitude does not fit
    // in the signed type, where negation would overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return FromUnsigned(magnitude, value < 0);
}

// The shortest digits that read back as `value` (a float or a double).
template <class T>
Decimal FromFloating(T value) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, error == std::errc() ? static_cast<size_t>(end - buffer) : 0);
    Decimal number;
    if (!text.empty() && text.front() == '-') {
        number.negative = true;
        text.remove_prefix(1);
    }
    // Infinity and NaN have no 'e' in their text and would come out as zero here, so callers test
    // NonFinite before they convert a floating value.
    const size_t e = text.find('e');
    if (e == std::string_view::npos)
        return number;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            number.digits.push_back(c);
    }
    int power = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars does not accept a leading '+', which std::to_chars writes for exponents that
    // are not negative.
    if (!exponentText.empty() && exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), power);
    // Scientific text has one digit before the point while Decimal has none, hence the one extra:
    // 150 is "1.5e+02", which becomes "15" with exponent 3.
    number.exponent = power + 1;
    number.Normalize();
    return number;
}

bool IsFloating(const FormatArg& value) {
    return value.GetKind() == FormatArg::Kind::Float || value.GetKind() == FormatArg::Kind::Double;
}

Decimal ToDecimal(const FormatArg& value) {
    switch (value.GetKind()) {
        case FormatArg::Kind::Signed:
            return FromSigned(value.Signed());
        case FormatArg::Kind::Unsigned:
            return FromUnsigned(value.Unsigned(), false);
        case FormatArg::Kind::Float:
            // Narrowing back to float gives the float's own shortest digits. Converted as a
            // double, 0.1f would show as 0.10000000149011612.
            return FromFloating(static_cast<float>(value.Floating()));
        // Doubles land here. Text, chars and bools do not, since FormatValue returns them before
        // any conversion.
        default:
            return FromFloating(value.Floating());
    }
}

// "NaN", "Infinity" or "-Infinity" for a value that has no digits; none otherwise.
const char* NonFinite(const FormatArg& value) {
    if (!IsFloating(value))
        return nullptr;
    const double number = value.Floating();
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number < 0 ? "-Infinity" : "Infinity";
    return nullptr;
}

// Places commas by the number of digits still to come, so groups count from the right: in
// "1234567" they follow the '1' (six left) and the '4' (three left). Expects bare digits without a
// sign.
std::string Grouped(const std::string& integer) {
    std::string result;
    const size_t size = integer.size();
    for (size_t i = 0; i < size; ++i) {
        result.push_back(integer[i]);
        const size_t left = size - i - 1;
        if (left > 0 && left % 3 == 0)
            result.push_back(',');
    }
    return result;
}

// Does not round: digits beyond `decimals` are simply cut off. Callers therefore round first, or
// ask for as many decimals as the number has.
std::string Fixed(const Decimal& number, int decimals, bool groups) {
    std::string integer = number.IntegerDigits();
    if (integer.empty())
        integer = "0";
    std::string result = number.negative && !number.IsZero() ? "-" : "";
    result += groups ? Grouped(integer) : integer;
    if (decimals > 0) {
        result.push_back('.');
        for (int i = 0; i < decimals; ++i)
            result.push_back(number.FractionDigit(i));
    }
    return result;
}

// The default text of a float: every shortest digit, in plain notation from 1e-4 up to below
// 1e15 and as "1.5E+20" / "1E-05" outside.
std::string Shortest(const Decimal& number) {
    if (number.IsZero())
        return "0";
    // The exponent of the scientific form, with one digit before the point; 1 has power 0 although
    // its Decimal exponent is 1.
    const int power = number.exponent - 1;
    std::string result = number.negative ? "-" : "";
    if (power >= -4 && power < 15) {
        // Just enough places for every digit: 1.25 (exponent 1) needs 2, 0.0001 (exponent -3)
        // needs 4, and 1200 would need -2, which is raised to 0.
        const int decimals = std::max(0, static_cast<int>(number.digits.size()) - number.exponent);
        // The sign is already in `result`, so Fixed gets a positive copy and does not write it
        // twice.
        Decimal positive = number;
        positive.negative = false;
        return result + Fixed(positive, decimals, false);
    }
    result.push_back(number.digits.front());
    if (number.digits.size() > 1) {
        result.push_back('.');
        result.append(number.digits, 1);
    }
    result += power < 0 ? "E-" : "E+";
    std::string exponent = std::to_string(power < 0 ? -power : power);
    if (exponent.size() < 2)
        exponent.insert(exponent.begin(), '0');
    return result + exponent;
}

// A standard format: one letter and an optional precision of up to two digits.
bool IsStandard(std::string_view format) {
    if (format.empty() || format.size() > 3)
        return false;
    const char letter = format.front();
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return false;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string Standard(const FormatArg& value, std::string_view format) {
    // Clearing this bit upper-cases an ASCII letter, which is valid only because IsStandard has
    // checked that the first character is one.
    const char letter = static_cast<char>(format.front() & ~0x20);
    // -1 means that no precision was written, which differs from an explicit 0: "F" gives two
    // decimals and "F0" none.
    int precision = -1;
    if (format.size() > 1) {
        precision = 0;
        std::from_chars(format.data() + 1, format.data() + format.size(), precision);
    }
    if (letter == 'D') {
        if (IsFloating(value))
            throw FormatError("format D needs an integer");
        Decimal number = ToDecimal(value);
        std::string digits = number.IsZero() ? "0" : number.IntegerDigits();
        // Precision is a minimum digit count that leaves out the sign: D5 turns -42 into "-00042".
        // Longer numbers are not cut.
        if (precision > static_cast<int>(digits.size())) {
            digits.insert(digits.begin(), static_cast<size_t>(precision) - digits.size(), '0');
        }
        return (number.negative && !number.IsZero() ? "-" : "") + digits;
    }
    if (letter != 'F' && letter != 'N' && letter != 'P') {
        throw FormatError("unknown number format \"" + std::string(format) + "\"");
    }
    if (const char* special = NonFinite(value))
        return special;
    const int decimals = precision < 0 ? 2 : precision;
    Decimal number = ToDecimal(value);
    // Moving the exponent multiplies by 100 exactly, and doing it before Round makes the precision
    // apply to the percentage: 0.125 prints as "12.50%". Zero is left alone because an exponent of
    // 2 without digits would print as "00".
    if (letter == 'P' && !number.IsZero())
        number.exponent += 2;
    // Rounding sees the shortest decimal digits, not the binary value, so the double 2.675 gives
    // "2.68" with F2 although its stored value is slightly lower.
    number.Round(decimals);
    std::string result = Fixed(number, decimals, letter != 'F');
    if (letter == 'P')
        result.push_back('%');
    return result;
}

// A custom format such as "0.00", "#,##0" or "0.####".
std::string Custom(const FormatArg& value, std::string_view format) {
    if (const char* special = NonFinite(value))
        return special;

    // First pass: where the digit places are.
    int integerPlaces = 0;      // '0' and '#' before the point
    int firstIntegerZero = -1;  // index among them of the first '0'
    int fractionPlaces = 0;     // '0' and '#' after the point
    int lastFractionZero = -1;  // index among them of the last '0'
    // Each unquoted '%' multiplies the value by 100 as well as being printed.
    int percents = 0;
    bool groups = false;
    bool point = false;
    // A comma means grouping only between integer places, so it stays pending until another place
    // follows, as in "#,##0". Still pending at the point or at the end, it is rejected as scaling;
    // before the first place it has no effect.
    bool placeBeforeComma = false;
    bool pendingComma = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Escapes and quoted text are skipped here and copied by the second pass. Both passes must
        // recognise the same characters as places, or the counts taken here will not match the
        // places filled there.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            if (close == std::string_view::npos)
                throw FormatError("unclosed quote in format");
            i = close;
            continue;
        }
        if (c == ';')
            throw FormatError("format sections are not supported");
        if ((c == 'E' || c == 'e') && i + 1 < format.size() &&
            (format[i + 1] == '0' || format[i + 1] == '+' || format[i + 1] == '-')) {
            throw FormatError("exponent formats are not supported");
        }
        if (c == '0' || c == '#') {
            if (point) {
                if (c == '0')
                    lastFractionZero = fractionPlaces;
                ++fractionPlaces;
            } else {
                if (c == '0' && firstIntegerZero < 0)
                    firstIntegerZero = integerPlaces;
                ++integerPlaces;
                if (pendingComma)
                    groups = true;
                pendingComma = false;
                placeBeforeComma = true;
            }
        } else if (c == '.' && !point) {
            if (pendingComma)
                throw FormatError("number scaling is not supported");
            point = true;
        } else if (c == ',' && !point && placeBeforeComma) {
            pendingComma = true;
        } else if (c == '%') {
            ++percents;
        }
    }
    if (pendingComma)
        throw FormatError("number scaling is not supported");

    Decimal number = ToDecimal(value);
    if (!number.IsZero())
        number.exponent += 2 * percents;
    number.Round(fractionPlaces);

    std::string integer = number.IntegerDigits();
    // Every integer place from the first '0' onward must show a digit: "000" turns 5 into "005",
    // while "#,##0" requires only one. With no '0' the minimum is none, so zero in "###" prints
    // nothing.
    const int minimumInteger = firstIntegerZero < 0 ? 0 : integerPlaces - firstIntegerZero;
    if (static_cast<int>(integer.size()) < minimumInteger) {
        integer.insert(integer.begin(), static_cast<size_t>(minimumInteger) - integer.size(), '0');
    }
    std::string fraction;
    for (int i = 0; i < fractionPlaces; ++i)
        fraction.push_back(number.FractionDigit(i));
    // Places up to the last '0' are kept, and zeros after it are trimmed: in "0.0##", 1.5 has its
    // "500" cut to "5" and 1 keeps one zero, giving "1.0".
    const size_t minimumFraction = static_cast<size_t>(lastFractionZero + 1);
    while (fraction.size() > minimumFraction && fraction.back() == '0')
        fraction.pop_back();

    // Second pass: write the literals and fill the digit places.
    std::string result = number.negative && !number.IsZero() ? "-" : "";
    const int integerSize = static_cast<int>(integer.size());
    int emitted = 0;       // integer digits written so far
    int integerSeen = 0;   // integer places passed so far
    int fractionSeen = 0;  // fraction places passed so far
    bool afterPoint = false;
    // Writes the integer digits not yet written, up to index `upTo`; a target already passed, or a
    // negative one, writes nothing. Separators depend on the digits left in the whole integer, so
    // literals between places do not shift the grouping.
    auto emitInteger = [&](int upTo) {
        for (; emitted < upTo; ++emitted) {
            result.push_back(integer[static_cast<size_t>(emitted)]);
            const int left = integerSize - emitted - 1;
            if (groups && left > 0 && left % 3 == 0)
                result.push_back(',');
        }
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            if (i + 1 < format.size())
                result.push_back(format[++i]);
            continue;
        }
        if (c == '\'' || c == '"') {
            // The first pass has already rejected an unclosed quote, so this search finds its
            // match.
            const size_t close = format.find(c, i + 1);
            result.append(format.substr(i + 1, close - i - 1));
            i = close;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!afterPoint) {
                // 12345 in "#-##" has three places: the first writes up to 5 - 2 = 3 digits, then
                // the literal follows, giving "123-45". With fewer digits than places the target
                // is zero or negative at first, and those places stay blank.
                ++integerSeen;
                // The first place also takes the digits that have no place of their own.
                emitInteger(integerSize - (integerPlaces - integerSeen));
            } else {
                if (fractionSeen < static_cast<int>(fraction.size())) {
                    result.push_back(fraction[static_cast<size_t>(fractionSeen)]);
                }
                ++fractionSeen;
            }
        } else if (c == '.' && !afterPoint) {
            // Matters for a format without integer places, such as ".00": 12.5 still prints its
            // "12" before the point.
            emitInteger(integerSize);
            afterPoint = true;
            // When every fraction digit was trimmed the point goes too, so "0.##" prints 3 as "3"
            // rather than "3.".
            if (!fraction.empty())
                result.push_back('.');
        } else if (c == ',' && !afterPoint) {
            // A group separator: placed by the digits.
        } else {
            result.push_back(c);
        }
    }
    emitInteger(integerSize);
    return result;
}

// A number format is ignored for text, chars and bools instead of being an error. Integers without
// a format skip Decimal, while floats go through it to get their shortest digits.
std::string FormatValue(const FormatArg& value, std::string_view format) {
    switch (value.GetKind()) {
        case FormatArg::Kind::Text:
        case FormatArg::Kind::Char:
            return std::string(value.Text());
        case FormatArg::Kind::Bool:
            return value.Unsigned() ? "True" : "False";
        default:
            break;
    }
    if (format.empty()) {
        if (const char* special = NonFinite(value))
            return special;
        if (IsFloating(value))
            return Shortest(ToDecimal(value));
        return value.GetKind() == FormatArg::Kind::Signed ? std::to_string(value.Signed())
                                                          : std::to_string(value.Unsigned());
    }
    return IsStandard(format) ? Standard(value, format) : Custom(value, format);
}

// Reads digits at `i` and leaves `i` on the first character after them. The limit is checked at
// each digit, so a long run of digits throws before it can overflow; no digits at all throws too,
// which rejects "{}".
int ReadNumber(std::string_view format, size_t& i, const char* what) {
    const size_t start = i;
    long number = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        number = number * 10 + (format[i] - '0');
        if (number > 1000000)
            throw FormatError(std::string(what) + " is too large");
        ++i;
    }
    if (i == start)
        throw FormatError(std::string("format item without ") + what);
    return static_cast<int>(number);
}

void SkipSpaces(std::string_view format, size_t& i) {
    while (i < format.size() && format[i] == ' ')
        ++i;
}

}  // namespace

// An item is "{index,alignment:format}" with the last two parts optional, and doubled braces print
// one. Arguments may be repeated or left unused, but an index without an argument throws.
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string result;
    result.reserve(format.size() + 16 * args.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                result.push_back('}');
                ++i;
                continue;
            }
            throw FormatError("unmatched '}' in format");
        }
        if (c != '{') {
            result.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            result.push_back('{');
            ++i;
            continue;
        }
        ++i;
        SkipSpaces(format, i);
        const int index = ReadNumber(format, i, "index");
        SkipSpaces(format, i);
        int width = 0;
        if (i < format.size() && format[i] == ',') {
            ++i;
            SkipSpaces(format, i);
            const bool left = i < format.size() && format[i] == '-';
            if (left)
                ++i;
            width = ReadNumber(format, i, "alignment");
            if (left)
                width = -width;
            SkipSpaces(format, i);
        }
        std::string_view numberFormat;
        if (i < format.size() && format[i] == ':') {
            // The number format ends at the first '}', even inside quotes, so it cannot contain
            // that character.
            const size_t close = format.find('}', i + 1);
            if (close == std::string_view::npos)
                throw FormatError("unclosed format item");
            numberFormat = format.substr(i + 1, close - i - 1);
            i = close;
        }
        if (i >= format.size() || format[i] != '}')
            throw FormatError("unclosed format item");
        if (index < 0 || static_cast<size_t>(index) >= args.size()) {
            throw FormatError("format item {" + std::to_string(index) + "} has no argument");
        }
        std::string item = FormatValue(args[static_cast<size_t>(index)], numberFormat);
        // Alignment is counted in UTF-16 units, not bytes, so multi-byte UTF-8 characters do not
        // use up extra padding.
        const size_t size = Utf16Length(item);
        const size_t wanted = static_cast<size_t>(width < 0 ? -width : width);
        if (size < wanted) {
            // A positive width pads on the left and a negative one on the right: 42 is "   42" in
            // "{0,5}" and "42   " in "{0,-5}". Longer items are never shortened.
            if (width > 0)
                result.append(wanted - size, ' ');
            result += item;
            if (width < 0)
                result.append(wanted - size, ' ');
        } else {
            result += item;
        }
    }
    return result;
}

std::string ToText(const FormatArg& value, std::string_view numberFormat) {
    return FormatValue(value, numberFormat);
}

std::string ToText(float value) {
    return FormatValue(FormatArg(value), {});
}
std::string ToText(double value) {
    return FormatValue(FormatArg(value), {});
}
// Gives the same text as an integer with an empty format, without building a FormatArg.
std::string ToText(std::int64_t value) {
    return std::to_string(value);
}
std::string ToText(std::uint64_t value) {
    return std::to_string(value);
}

}  // namespace gorvane::text
