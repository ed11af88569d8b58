#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// One equipped slot. Shared record: held through std::shared_ptr, one instance for every holder.
struct EquippedItemsDbo {
    // An ItemSlotId number.
    std::int32_t SlotId = 0;
    std::uint32_t LevelRestriction = 0;
    json::Text ItemId;
    std::uint32_t RemainingUses = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EquippedItemsDbo::SlotId, "slotId"},
            json::Field{&EquippedItemsDbo::LevelRestriction, "levelRestriction"},
            json::Field{&EquippedItemsDbo::ItemId, "itemId"},
            json::Field{&EquippedItemsDbo::RemainingUses, "remainingUses"},
        };
    }
};

}  // namespace gorvane
