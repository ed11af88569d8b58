#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Buys an item. Value record: copied when handed on.
struct BuyItemPayload {
    using Marker = IPayload;

    json::Text ItemId;
    std::int32_t Quantity = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BuyItemPayload::ItemId, "itemId"},
            json::Field{&BuyItemPayload::Quantity, "quantity"},
        };
    }
};

}  // namespace gorvane
