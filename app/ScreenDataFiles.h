#pragma once
// Loads the screen descriptors from the data folder (ScreenData/<Name>.json).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/UI/ScreenData.h"

namespace gorvane::app {

// The ScreenData named `name`; none (and an error line) when there is no
// such asset or it cannot be read.
std::shared_ptr<ScreenData> LoadScreenData(std::string_view name);

// What went wrong in the running world's loads that failed since the last call (one text each,
// oldest first), for the front end to report; the list is emptied.
std::vector<std::string> TakeScreenDataProblems();

}  // namespace gorvane::app
