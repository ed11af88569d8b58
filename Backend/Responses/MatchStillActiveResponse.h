#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Whether the player has an unfinished match. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct MatchStillActiveResponse {
    using Marker = IResponse;

    json::Text matchActive;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MatchStillActiveResponse::matchActive, "matchActive"},
        };
    }
};

}  // namespace gorvane
