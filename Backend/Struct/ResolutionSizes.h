#pragma once
#include <cstdint>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A screen resolution. Value record: copied when handed on.
struct ResolutionSizes {
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ResolutionSizes::Width, "Width"},
            json::Field{&ResolutionSizes::Height, "Height"},
        };
    }
};

}  // namespace gorvane
