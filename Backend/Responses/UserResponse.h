#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The generic answer of an RPC with an answer text. Value record: copied when handed on.
struct UserResponse {
    using Marker = IResponse;

    bool success = false;
    // The answer text; its meaning depends on the RPC.
    json::Text response;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserResponse::success, "success"},
            json::Field{&UserResponse::response, "response"},
        };
    }
};

}  // namespace gorvane
