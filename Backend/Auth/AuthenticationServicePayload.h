#pragma once
// The body of "linkAccountAddressRpc": the wallet address to link to the account.
// Value record: copied when handed on.
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct AuthenticationServicePayload {
    using Marker = IPayload;

    json::Text address;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&AuthenticationServicePayload::address, "address"}};
    }
};

}  // namespace gorvane
