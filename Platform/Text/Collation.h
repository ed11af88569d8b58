#pragma once
// Locale-aware ordering of texts (names in lists): ICU's collator for the device's language
// (the process's LC_COLLATE / LANG, the root order when it names none), so "alice" sorts before
// "Bob" whatever the character codes. When no collator can be made the order is ordinal.
#include <string_view>

namespace gorvane::text {

// Negative, 0 or positive as `a` sorts before, with or after `b` (UTF-8 texts). Thread-safe.
int CompareCollated(std::string_view a, std::string_view b);

}  // namespace gorvane::text
