#pragma once
// Shared constants.
#include "Platform/Engine/Math.h"

namespace gorvane::GorvaneUtilities {

// Mirrors an object on its x axis.
inline constexpr engine::Vector3 InverseScale{-1, 1, 1};
// Default tint of a disabled button and its label.
inline constexpr engine::Color DisabledButtonColor{0.6705f, 0.5843f, 0.8313f, 0.3529f};

}  // namespace gorvane::GorvaneUtilities
