#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of a loot-pot reservation. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct LootPotReserverResponse {
    bool success = false;
    json::Text errorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&LootPotReserverResponse::success, "success"},
            json::Field{&LootPotReserverResponse::errorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
