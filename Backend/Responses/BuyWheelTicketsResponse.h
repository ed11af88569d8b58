#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of buying roulette tickets. Value record: copied when handed on.
struct BuyWheelTicketsResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text Response;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BuyWheelTicketsResponse::Success, "success"},
            json::Field{&BuyWheelTicketsResponse::Response, "response"},
        };
    }
};

}  // namespace gorvane
