#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Buys a bundle. Value record: copied when handed on.
struct BuyBundlePayload {
    using Marker = IPayload;

    // The bundle.
    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BuyBundlePayload::Id, "id"},
        };
    }
};

}  // namespace gorvane
