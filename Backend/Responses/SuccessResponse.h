#pragma once
// An RPC answer that says only whether the call succeeded. Value record: copied when handed on.
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

struct SuccessResponse {
    using Marker = IResponse;

    bool Success = false;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&SuccessResponse::Success, "success"}};
    }
};

}  // namespace gorvane
