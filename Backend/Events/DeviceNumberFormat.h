#pragma once
// Numbers as texts in the device's number format (the decimal separator of
// the current global C++ locale, which the application sets to the device's).
#include <string>
#include <string_view>

namespace gorvane {

struct DeviceNumberFormat {
    // The decimal separator of the device's format ('.' or ',' ...).
    static char DecimalPoint();
    // The shortest text that reads back to `value`, with the device's
    // decimal separator (0.5 -> "0.5", or "0,5" with a decimal comma).
    static std::string Format(float value);
    // Reads a number written in the device's format (a leading '+' and
    // surrounding white space are allowed). Throws std::invalid_argument
    // when `text` is not such a number.
    static float Parse(std::string_view text);
};

}  // namespace gorvane
