#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One stack of owned items. Value record: copied when handed on.
struct ItemStackDbo {
    using Marker = IDbo;

    // The item.
    json::Text TargetId;
    std::uint32_t Quantity = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ItemStackDbo::TargetId, "targetId"},
            json::Field{&ItemStackDbo::Quantity, "quantity"},
        };
    }
};

}  // namespace gorvane
