#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// Reserves a loot pot. Shared record: held through std::shared_ptr, one instance for every holder.
struct LootPotReserverPayload {
    // A LootPotType number.
    std::optional<std::int32_t> lootPot{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&LootPotReserverPayload::lootPot, "lootPot"},
        };
    }
};

}  // namespace gorvane
