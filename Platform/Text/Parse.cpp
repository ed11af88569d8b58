/*
 * Reads integers and floating-point numbers from text without consulting any locale, and answers
 * nullopt rather than throwing when a text is refused. The public functions only choose the type;
 * two templates do the work, one for integers and one for floats. Both trim white space, take the
 * sign off themselves and let std::from_chars read the rest, which must be used up to its last
 * character.
 */
#include "Platform/Text/Parse.h"

#include <charconv>
#include <limits>

#include "Platform/Text/Strings.h"

namespace gorvane::text {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// T must be a signed type of at most 64 bits, since the magnitude is held in a uint64_t and
// compared with the limit of T afterwards.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must follow the sign directly, so "+", "- 5" and "+-5" end here.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Read the magnitude unsigned so that the lowest value fits.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Leftover characters refuse the whole text: for "12a" the reading stops at the "a".
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (negative) {
        // The negative side reaches one further: for int, 2147483648 is accepted only with a
        // minus. It is returned as min() because it does not fit T before negation.
        if (magnitude > limit + 1)
            return std::nullopt;
        return magnitude == limit + 1 ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<T>(magnitude);
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // A sign before NaN is accepted and dropped.
    if (EqualsIgnoreCase(body, "NaN"))
        return std::numeric_limits<T>::quiet_NaN();
    if (EqualsIgnoreCase(body, "Infinity")) {
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    // Only digits, one point and an exponent; from_chars alone would also take "inf" or "nan".
    bool digits = false;
    bool point = false;
    bool exponent = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            // Steps over a sign after the "e", then insists on one more character, so "1e" and
            // "1e+" are refused.
            if (i + 1 < body.size() && (body[i + 1] == '+' || body[i + 1] == '-'))
                ++i;
            if (i + 1 >= body.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty body and a lone "."; ".5" and "5." have a digit and go on.
    if (!digits)
        return std::nullopt;
    T value{};
    auto [end, error] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    // Negating last keeps the sign of zero: "-0" gives -0.0.
    return negative ? -value : value;
}

}  // namespace

std::optional<int> TryParseInt(std::string_view text) {
    return ParseInteger<int>(text);
}
std::optional<std::int64_t> TryParseInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}
std::optional<float> TryParseFloat(std::string_view text) {
    return ParseFloating<float>(text);
}
std::optional<double> TryParseDouble(std::string_view text) {
    return ParseFloating<double>(text);
}

}  // namespace gorvane::text
