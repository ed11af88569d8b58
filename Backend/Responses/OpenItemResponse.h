#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/RarityType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of opening or crafting an item. Value record: copied when handed on.
struct OpenItemResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text ErrorMessage;
    // What the opened item gave.
    json::List<gorvane::ItemStackDbo> NewItems;
    json::Text ItemId;
    gorvane::RarityType ItemRarity{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&OpenItemResponse::Success, "success"},
            json::Field{&OpenItemResponse::ErrorMessage, "errorMessage"},
            json::Field{&OpenItemResponse::NewItems, "newItems"},
            json::Field{&OpenItemResponse::ItemId, "itemId"},
            json::Field{&OpenItemResponse::ItemRarity, "rarity"},
        };
    }
};

}  // namespace gorvane
