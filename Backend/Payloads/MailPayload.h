#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Answers a mail. Value record: copied when handed on.
struct MailPayload {
    using Marker = IPayload;

    // The mail.
    json::Text Id{};
    // Absent: no answer given.
    std::optional<bool> Accept{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MailPayload::Id, "id"},
            json::Field{&MailPayload::Accept, "accept"},
        };
    }
};

}  // namespace gorvane
