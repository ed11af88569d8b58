#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A prize of the roulette wheel. Value record: copied when handed on.
struct PrizeDbo {
    using Marker = IDbo;

    json::Text Key;
    // Slice of the wheel.
    std::int32_t Slice = 0;
    json::Text Name;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PrizeDbo::Key, "key"},
            json::Field{&PrizeDbo::Slice, "slice"},
            json::Field{&PrizeDbo::Name, "name"},
        };
    }
};

}  // namespace gorvane
