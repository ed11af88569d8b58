#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The users found by a partial name search. Shared record: held through std::shared_ptr, one
// instance for every holder.
struct PartialSearchResponse {
    using Marker = IResponse;

    bool Success = false;
    // A JSON array of IdDbo carried as text.
    json::Text Response;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PartialSearchResponse::Success, "success"},
            json::Field{&PartialSearchResponse::Response, "response"},
        };
    }
};

}  // namespace gorvane
