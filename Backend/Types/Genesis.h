#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// A monster's or ability's element; the numbers are single bits.
GORVANE_JSON_ENUM(Genesis, None = 0, Fire = 1, Water = 2, Toxic = 4, Earth = 8, Ice = 16,
                  DarkMatter = 32)

constexpr Genesis operator|(Genesis a, Genesis b) noexcept {
    return static_cast<Genesis>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Genesis operator&(Genesis a, Genesis b) noexcept {
    return static_cast<Genesis>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
// True when every bit of `flag` is set in `value`.
constexpr bool HasFlag(Genesis value, Genesis flag) noexcept {
    return (value & flag) == flag;
}

}  // namespace gorvane
