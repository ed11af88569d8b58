#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/ItemSlotId.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One battle item slot of a monster (also the slot of an item used in battle). Value record:
// copied when handed on.
struct ItemSlotDbo {
    using Marker = IDbo;

    // Which slot.
    gorvane::ItemSlotId SlotId{};
    // Monster level from which the slot can be used.
    std::uint32_t LevelRestriction = 0;
    // The equipped item, empty when none.
    json::Text ItemId;
    // How many of the item the slot holds.
    std::uint32_t Quantity = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ItemSlotDbo::SlotId, "slotId"},
            json::Field{&ItemSlotDbo::LevelRestriction, "levelRestriction"},
            json::Field{&ItemSlotDbo::ItemId, "itemId"},
            json::Field{&ItemSlotDbo::Quantity, "quantity"},
        };
    }
};

}  // namespace gorvane
