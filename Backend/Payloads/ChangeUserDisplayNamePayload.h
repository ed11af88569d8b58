#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// Changes the player's display name. Shared record: held through std::shared_ptr, one instance for
// every holder.
struct ChangeUserDisplayNamePayload {
    json::Text displayName;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChangeUserDisplayNamePayload::displayName, "displayName"},
        };
    }
};

}  // namespace gorvane
