/*
 * Converts floats to text and back, trimming the input before parsing it.
 */
#include "Backend/Events/DeviceNumberFormat.h"

#include <stdexcept>

#include "Platform/Text/Format.h"
#include "Platform/Text/Parse.h"

namespace gorvane {

std::string DeviceNumberFormat::Format(float value) {
    return text::ToText(value);
}

float DeviceNumberFormat::Parse(std::string_view value) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    // Drops a single '+' after trimming, so " +5 " is parsed as "5".
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    if (auto parsed = text::TryParseFloat(value))
        return *parsed;
    // The message quotes the trimmed text without its '+', not the caller's original.
    throw std::invalid_argument("not a number: \"" + std::string(value) + "\"");
}

}  // namespace gorvane
