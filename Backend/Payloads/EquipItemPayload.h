#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/ItemSlotId.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Equips or unequips a battle item. Value record: copied when handed on.
struct EquipItemPayload {
    using Marker = IPayload;

    json::Text ItemId{};
    // Absent: no slot given.
    std::optional<gorvane::ItemSlotId> SlotId{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EquipItemPayload::ItemId, "itemId"},
            json::Field{&EquipItemPayload::SlotId, "slotId"},
        };
    }
};

}  // namespace gorvane
