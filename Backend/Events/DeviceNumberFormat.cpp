#include "Backend/Events/DeviceNumberFormat.h"

#include <charconv>
#include <locale>
#include <stdexcept>
#include <system_error>

namespace gorvane {

char DeviceNumberFormat::DecimalPoint() {
    return std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
}

std::string DeviceNumberFormat::Format(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, result.ptr);
    char separator = DecimalPoint();
    for (char& c : text) {
        if (c == '.') {
            c = separator;
        }
    }
    return text;
}

float DeviceNumberFormat::Parse(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::string normal(text);
    char separator = DecimalPoint();
    for (char& c : normal) {
        if (c == separator) {
            c = '.';
        } else if (c == '.') {
            c = '\0';  // a point is not the device's separator: not a number
        }
    }
    float value = 0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (normal.empty() || result.ec != std::errc() || result.ptr != normal.data() + normal.size()) {
        throw std::invalid_argument("not a number in the device's format: \"" + std::string(text) +
                                    "\"");
    }
    return value;
}

}  // namespace gorvane
