#include "Platform/Json/Decimal.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gorvane::json {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Decimal::Decimal(std::string_view text) : _text(text) {
    if (!IsNumberLiteral(text)) {
        throw std::invalid_argument("Decimal: not a number literal");
    }
}

Decimal::Decimal(long long value) : _text(std::to_string(value)) {}

// Moves one index through sign, whole part, fraction and exponent; the text matches only if the
// index stops exactly at its end.
bool Decimal::IsNumberLiteral(std::string_view text) noexcept {
    std::size_t i = 0;
    std::size_t n = text.size();
    if (i < n && text[i] == '-') {
        ++i;
    }
    if (i >= n) {
        return false;
    }
    // A leading zero stands alone: in "01" the index stops at 1 and the final comparison fails.
    if (text[i] == '0') {
        ++i;
    } else if (IsDigit(text[i])) {
        while (i < n && IsDigit(text[i])) {
            ++i;
        }
    } else {
        return false;
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !IsDigit(text[i])) {
            return false;
        }
        while (i < n && IsDigit(text[i])) {
            ++i;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (i >= n || !IsDigit(text[i])) {
            return false;
        }
        while (i < n && IsDigit(text[i])) {
            ++i;
        }
    }
    return i == n;
}

double Decimal::ToDouble() const noexcept {
    double value = 0;
    auto result = std::from_chars(_text.data(), _text.data() + _text.size(), value);
    // from_chars leaves the value unset when out of range, so the exponent's sign picks the
    // result: "1e-400" gives 0, "-1e400" minus infinity.
    if (result.ec == std::errc::result_out_of_range) {
        bool negative = !_text.empty() && _text[0] == '-';
        bool tiny = _text.find("e-") != std::string::npos || _text.find("E-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -value : value;
    }
    return value;
}

}  // namespace gorvane::json
