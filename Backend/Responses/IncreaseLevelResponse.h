#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// An RPC answer: success and error message. Value record: copied when handed on.
struct IncreaseLevelResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text ErrorMessage;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IncreaseLevelResponse::Success, "success"},
            json::Field{&IncreaseLevelResponse::ErrorMessage, "errorMessage"},
        };
    }
};

}  // namespace gorvane
