#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A message before a turn (no members). Value record: copied when handed on.
struct PreBeginRoundMessage {
    using Marker = IMessage;

    static constexpr auto JsonMembers() { return std::tuple{}; }
};

}  // namespace gorvane
