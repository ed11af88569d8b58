#pragma once
#include <cstdint>
#include <string>

namespace gorvane {

// The styles of the loading overlay.
enum class LoadingType : std::int32_t {
    Default = 0,
    Splash = 1,
    MatchMaking = 2,
    Battle = 3,
    BlackFadeInFadeOut = 4,
    ReconnectMatch = 5,
};

std::string ToString(LoadingType type);

}  // namespace gorvane
