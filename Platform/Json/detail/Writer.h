#pragma once
// Text output helpers of the writer.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace gorvane::json::detail {

// Appends `value` as a JSON string (quoted, escaped; invalid UTF-8 becomes
// U+FFFD so that writing never fails).
void AppendString(std::string& out, std::string_view value);
// Shortest text that reads back to the same number; whole numbers get ".0";
// NaN and the infinities are written as the strings "NaN", "Infinity" and
// "-Infinity" (which the readers of float members accept).
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);

template <class I>
inline void AppendInteger(std::string& out, I value) {
    static_assert(std::is_integral_v<I>);
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

}  // namespace gorvane::json::detail
