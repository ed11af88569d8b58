#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The result of a spin. Value record: copied when handed on.
struct WheelOfFortuneResponse {
    using Marker = IResponse;

    bool Success = false;
    // The prize slice index, as text.
    json::Text Response;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&WheelOfFortuneResponse::Success, "success"},
            json::Field{&WheelOfFortuneResponse::Response, "response"},
        };
    }
};

}  // namespace gorvane
