#pragma once
#include <cstdint>

#include "Platform/Json/Enum.h"

namespace gorvane {

// How a notification is presented: information, a request to answer, a gift to claim.
GORVANE_JSON_ENUM(NotificationCode, INFO = 1, REQUEST = 2, GIFT = 3)

}  // namespace gorvane
