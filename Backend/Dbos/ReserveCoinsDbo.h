#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's reserved loot pot. Shared record: held through std::shared_ptr, one instance for
// every holder.
struct ReserveCoinsDbo {
    using Marker = IDbo;

    // A LootPotType number held as a float.
    float Value = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ReserveCoinsDbo::Value, "value"},
        };
    }
};

}  // namespace gorvane
