#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Redeems a coupon. Value record: copied when handed on.
struct CouponPayload {
    using Marker = IPayload;

    json::Text CouponID;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CouponPayload::CouponID, "couponId"},
        };
    }
};

}  // namespace gorvane
