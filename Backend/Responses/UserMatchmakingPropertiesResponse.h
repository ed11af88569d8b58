#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Whether a match against another player is available. Value record: copied when handed on.
struct UserMatchmakingPropertiesResponse {
    using Marker = IResponse;

    bool PlayerMatchAvailable = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserMatchmakingPropertiesResponse::PlayerMatchAvailable,
                        "playerMatchAvailable"},
        };
    }
};

}  // namespace gorvane
