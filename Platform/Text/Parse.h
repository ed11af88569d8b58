#pragma once
// Reading numbers from texts in the invariant format, whatever the C locale: optional white
// space around, an optional "+" or "-", decimal digits; for floats also a "." decimal point, an
// exponent ("1e-3", "2.5E+4") and the texts "NaN", "Infinity", "-Infinity" (any case). Group
// separators are refused ("1,000" is not a number: a "," could be another locale's decimal
// point). A value out of the type's range is refused.
#include <cstdint>
#include <optional>
#include <string_view>

namespace gorvane::text {

std::optional<int> TryParseInt(std::string_view text);
std::optional<std::int64_t> TryParseInt64(std::string_view text);
std::optional<float> TryParseFloat(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);

}  // namespace gorvane::text
