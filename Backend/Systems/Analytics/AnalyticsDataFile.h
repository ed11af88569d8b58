#pragma once
// Loads the attribution settings from the data folder (AnalyticsData/<Name>.json).
#include <memory>
#include <string_view>

#include "core/Analytics/AnalyticsData.h"

namespace gorvane {

// The AnalyticsData named `name`; none (and an error line) when there is no such asset or it
// cannot be read. The developer key is never logged.
std::shared_ptr<AnalyticsData> LoadAnalyticsData(std::string_view name = "Default");

}  // namespace gorvane
