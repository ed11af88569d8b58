#pragma once
#include <string>

#include "Backend/Struct/ResolutionSizes.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The screen resolutions the device settings offer, in their order.
struct ScreenResolutions {
    static inline const json::OrderedMap<std::string, ResolutionSizes> GameResolution{
        {"1920x1080", ResolutionSizes{1920, 1080}},
        {"960x540", ResolutionSizes{960, 540}},
        {"1366x768", ResolutionSizes{1366, 768}},
        {"683x384", ResolutionSizes{683, 384}},
    };
};

}  // namespace gorvane
