#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The players played recently. Value record: copied when handed on.
struct GetRecentlyPlayedResponse {
    using Marker = IResponse;

    bool Success = false;
    // A JSON array of PlayerDbo carried as text.
    json::Text Users;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&GetRecentlyPlayedResponse::Success, "success"},
            json::Field{&GetRecentlyPlayedResponse::Users, "response"},
        };
    }
};

}  // namespace gorvane
