#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A keep-alive message. Value record: copied when handed on.
struct PingMessage {
    using Marker = IMessage;

    std::int32_t State = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PingMessage::State, "state"},
        };
    }
};

}  // namespace gorvane
