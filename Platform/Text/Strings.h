#pragma once
// Text comparisons and small text transformations. Texts are UTF-8. Case rules are the
// invariant ones for the letters A-Z; other characters have no case here.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::text {

// Byte-wise comparison (code point order for valid UTF-8): < 0, 0 or > 0.
int CompareOrdinal(std::string_view a, std::string_view b);
// As CompareOrdinal with A-Z and a-z taken as the same letters.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

std::string ToLowerInvariant(std::string_view text);
std::string ToUpperInvariant(std::string_view text);

// True when the text is empty or holds only white space.
bool IsBlank(std::string_view text);

// Puts a blank between the words of a camel-case name: "DarkMatter" -> "Dark Matter",
// "HealthRegen2" -> "Health Regen2", "NPCBattle" -> "NPC Battle". Blanks already there stay.
std::string SplitCamelCase(std::string_view text);

// The pieces of `text` between each `separator` ("1.2.3" -> "1", "2", "3";
// "" -> one empty piece; "a..b" keeps the empty piece between the dots).
std::vector<std::string> Split(std::string_view text, char separator);

// The length of the text in UTF-16 code units (what input fields count): characters beyond
// U+FFFF count 2. A byte that is not part of a valid UTF-8 sequence counts 1.
std::size_t Utf16Length(std::string_view text);
// The longest start of the text that is at most `maxUnits` UTF-16 code units long, never ending
// inside a character.
std::string_view TruncateUtf16(std::string_view text, std::size_t maxUnits);

}  // namespace gorvane::text
