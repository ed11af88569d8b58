#pragma once
// Loads the screen descriptors from the data folder (ScreenData/<Name>.json).
#include <memory>
#include <string_view>

#include "core/UI/ScreenData.h"

namespace gorvane::app {

// The ScreenData named `name`; none (and an error line) when there is no
// such asset or it cannot be read.
std::shared_ptr<ScreenData> LoadScreenData(std::string_view name);

}  // namespace gorvane::app
