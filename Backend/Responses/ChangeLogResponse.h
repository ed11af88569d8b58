#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The answer of a change-log request. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct ChangeLogResponse {
    using Marker = IResponse;

    bool Success = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChangeLogResponse::Success, "success"},
        };
    }
};

}  // namespace gorvane
