#pragma once
#include <cstdint>
#include <string>

namespace gorvane {

enum class VisibilityState : std::int32_t {
    Interactable = 0,  // shown and takes input
    Visible = 1,       // shown, takes no input
    Hidden = 2,        // fully transparent, takes no input
};

std::string ToString(VisibilityState state);

}  // namespace gorvane
