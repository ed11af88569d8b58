#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Groups of an ability (single bits; All is the union of the four).
GORVANE_JSON_ENUM(AbilityGroups, None = 0, Offense = 1, Defense = 2, Control = 4, Support = 8,
                  All = 15)

constexpr AbilityGroups operator|(AbilityGroups a, AbilityGroups b) noexcept {
    return static_cast<AbilityGroups>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr AbilityGroups operator&(AbilityGroups a, AbilityGroups b) noexcept {
    return static_cast<AbilityGroups>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
// True when every bit of `flag` is set in `value`.
constexpr bool HasFlag(AbilityGroups value, AbilityGroups flag) noexcept {
    return (value & flag) == flag;
}

}  // namespace gorvane
