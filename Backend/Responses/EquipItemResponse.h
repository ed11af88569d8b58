#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/EquipedItems.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of equipping or unequipping an item. Value record: copied when handed on.
struct EquipItemResponse {
    using Marker = IResponse;

    bool Success = false;
    // The equipped items after the change.
    std::shared_ptr<gorvane::EquipedItems> ItemsEquipped;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EquipItemResponse::Success, "success"},
            json::Field{&EquipItemResponse::ItemsEquipped, "itemsEquipped"},
        };
    }
};

}  // namespace gorvane
