#pragma once
// Numbers as texts in events and stored settings: one invariant format
// ('.' as the decimal point, whatever the device's locale), so a value written
// on one device reads back the same everywhere.
#include <string>
#include <string_view>

namespace gorvane {

struct DeviceNumberFormat {
    // The shortest text that reads back to `value` (0.5 -> "0.5").
    static std::string Format(float value);
    // Reads such a number (surrounding white space and a leading '+' are
    // allowed). Throws std::invalid_argument when `text` is not one.
    static float Parse(std::string_view text);
};

}  // namespace gorvane
