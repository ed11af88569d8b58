#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of an item use. Value record: copied when handed on.
struct UseItemResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text Message;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UseItemResponse::Success, "success"},
            json::Field{&UseItemResponse::Message, "message"},
        };
    }
};

}  // namespace gorvane
