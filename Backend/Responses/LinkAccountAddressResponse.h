#pragma once
// The answer of "linkAccountAddressRpc": the linked address. Value record: copied when handed on.
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct LinkAccountAddressResponse {
    using Marker = IResponse;

    json::Text address{};
    bool success = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&LinkAccountAddressResponse::address, "address"},
            json::Field{&LinkAccountAddressResponse::success, "success"},
        };
    }
};

}  // namespace gorvane
