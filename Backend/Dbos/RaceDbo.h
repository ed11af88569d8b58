#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A monster race of the game catalogue. Value record: copied when handed on.
struct RaceDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Name;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RaceDbo::Id, "id"},
            json::Field{&RaceDbo::Name, "name"},
        };
    }
};

}  // namespace gorvane
