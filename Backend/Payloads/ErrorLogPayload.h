#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// An error report for the server's log. Value record: copied when handed on.
struct ErrorLogPayload {
    using Marker = IPayload;

    json::Text LogDescription;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ErrorLogPayload::LogDescription, "logDescription"},
        };
    }
};

}  // namespace gorvane
