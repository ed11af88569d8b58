#pragma once
// HTML colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits, either case) and a
// few colour names.
#include <string_view>

#include "Platform/Engine/Math.h"

namespace gorvane::render2d {

struct ColorUtility {
    // Parses `text` into `color`; false (and `color` unchanged) when it is not a colour.
    static bool TryParseHtmlString(std::string_view text, engine::Color& color);
};

}  // namespace gorvane::render2d
