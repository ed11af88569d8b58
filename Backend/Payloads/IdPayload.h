#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Names one monster. Value record: copied when handed on.
struct IdPayload {
    using Marker = IPayload;

    // The monster.
    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IdPayload::Id, "id"},
        };
    }
};

}  // namespace gorvane
