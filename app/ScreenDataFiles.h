#pragma once
// Loads the screen descriptors from the data folder (data/ScreenData/<Name>.json).
#include <filesystem>
#include <memory>
#include <string>

#include "core/UI/ScreenData.h"

namespace gorvane::app {

// The folder of the client's data assets.
std::filesystem::path DataFolder();

// The ScreenData named `name`, found by listing its type folder; none (and an
// error line) when no such file exists or it cannot be read.
std::shared_ptr<ScreenData> LoadScreenData(const std::string& name);

}  // namespace gorvane::app
