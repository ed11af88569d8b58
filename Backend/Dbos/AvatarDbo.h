#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A player avatar. Value record: copied when handed on.
struct AvatarDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Name;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AvatarDbo::Id, "id"},
            json::Field{&AvatarDbo::Name, "name"},
        };
    }
};

}  // namespace gorvane
