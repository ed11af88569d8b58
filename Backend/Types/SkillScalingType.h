#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// Scaling of an ability's power or base damage.
GORVANE_JSON_ENUM(SkillScalingType, None = 0, Low = 1, Mid = 2, High = 3, Extreme = 4)

}  // namespace gorvane
