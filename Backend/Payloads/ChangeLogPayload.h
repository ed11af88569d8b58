#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Asks for the release notes of a version. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct ChangeLogPayload {
    using Marker = IPayload;

    json::Text Version;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChangeLogPayload::Version, "version"},
        };
    }
};

}  // namespace gorvane
