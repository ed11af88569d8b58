#pragma once
// UTF-16 measures of UTF-8 text: character limits count UTF-16 code units,
// so a character outside the basic plane (most emoji) counts 2.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::ui::utf16 {

// The code points of `text`; each malformed byte reads as U+FFFD.
std::vector<char32_t> Decode(std::string_view text);
void Append(std::string& out, char32_t codePoint);
// UTF-16 code units of one code point (1 or 2).
inline std::size_t Units(char32_t c) { return c >= 0x10000 ? 2 : 1; }
std::size_t Length(std::string_view text);
// The longest prefix of whole code points that fits in `limit` units.
std::string Truncate(std::string_view text, std::size_t limit);

}  // namespace gorvane::ui::utf16
