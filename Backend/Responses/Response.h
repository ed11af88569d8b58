#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The generic answer of an RPC. Value record: copied when handed on.
struct Response {
    using Marker = IResponse;

    bool Success = false;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Response::Success, "success"},
            json::Field{&Response::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
