#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Uses, opens or crafts an item. Value record: copied when handed on.
struct UseItemPayload {
    using Marker = IPayload;

    json::Text MonsterId;
    json::Text ItemId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UseItemPayload::MonsterId, "monsterId"},
            json::Field{&UseItemPayload::ItemId, "itemId"},
        };
    }
};

}  // namespace gorvane
