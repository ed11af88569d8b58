#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "Backend/Dbos/EquippedItemsDbo.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's equipped battle items. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct EquipedItems {
    // Keyed by the slot number as text.
    json::Map<std::string, std::shared_ptr<gorvane::EquippedItemsDbo>> items;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EquipedItems::items, "items"},
        };
    }
};

}  // namespace gorvane
