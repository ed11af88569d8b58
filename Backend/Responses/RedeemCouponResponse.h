#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of a coupon redemption. Value record: copied when handed on.
struct RedeemCouponResponse {
    using Marker = IResponse;

    bool Success = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RedeemCouponResponse::Success, "success"},
        };
    }
};

}  // namespace gorvane
