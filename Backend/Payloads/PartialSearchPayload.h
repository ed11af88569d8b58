#pragma once
// The body of "partialSearchRpc": the text to find in user names and display names. Value
// record: copied when handed on.
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct PartialSearchPayload {
    using Marker = IPayload;

    json::Text User{};

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&PartialSearchPayload::User, "user"}};
    }
};

}  // namespace gorvane
