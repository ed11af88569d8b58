/*
 * Turns a colour text into float channels. A leading '#' selects the hex path and anything else is
 * looked up in a fixed name table; the output is written only once the whole text has been
 * accepted.
 */
#include "Platform/Render2D/ColorUtility.h"
#include "Platform/Text/Hex.h"

#include <array>
#include <string>

namespace gorvane::render2d {

namespace {

struct Named {
    std::string_view name;
    engine::Color color;
};
// Names must be lower case here, since the input is lowered before the comparison.
constexpr std::array<Named, 11> kNames{{
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 0.627f, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
    {"purple", {0.502f, 0, 0.502f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"grey", {0.502f, 0.502f, 0.502f, 1}},
}};

}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, engine::Color& color) {
    if (text.empty())
        return false;
    if (text.front() != '#') {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        for (const auto& named : kNames)
            if (named.name == lower) {
                color = named.color;
                return true;
            }
        return false;
    }
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return false;
    std::array<int, 8> values{};
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = text::HexValue(digits[i]);
        // A negative value marks a character that is not a hex digit.
        if (values[i] < 0)
            return false;
    }
    // Alpha stays 1 when the text has only 3 or 6 digits.
    std::array<float, 4> channels{1, 1, 1, 1};
    if (n <= 4) {
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88", and f becomes 255.
        for (std::size_t i = 0; i < n; ++i)
            channels[i] = static_cast<float>(values[i] * 17) / 255.0f;
    } else {
        // Two digits form one byte: "80" gives 8 * 16 + 0 = 128, about 0.502.
        for (std::size_t i = 0; i < n / 2; ++i)
            channels[i] = static_cast<float>(values[2 * i] * 16 + values[2 * i + 1]) / 255.0f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace gorvane::render2d
