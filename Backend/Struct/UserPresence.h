#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A player's presence in a match. Shared record: held through std::shared_ptr, one instance for
// every holder.
struct UserPresence {
    bool Persistence = false;
    json::Text SessionId;
    json::Text Status;
    json::Text Username;
    json::Text UserId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserPresence::Persistence, "Persistence"},
            json::Field{&UserPresence::SessionId, "SessionId"},
            json::Field{&UserPresence::Status, "Status"},
            json::Field{&UserPresence::Username, "Username"},
            json::Field{&UserPresence::UserId, "UserId"},
        };
    }
};

}  // namespace gorvane
