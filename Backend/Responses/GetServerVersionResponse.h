#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The server's version. Value record: copied when handed on.
struct GetServerVersionResponse {
    using Marker = IResponse;

    bool Success = false;
    // The server's version text.
    json::Text Response;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&GetServerVersionResponse::Success, "success"},
            json::Field{&GetServerVersionResponse::Response, "response"},
        };
    }
};

}  // namespace gorvane
