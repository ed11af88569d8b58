#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The opponent lost the connection. Value record: copied when handed on.
struct UserDisconnectedMessage {
    using Marker = IMessage;

    // Seconds the server waits for the opponent.
    float timeToWait = 0;
    // Seconds of that wait already passed.
    float timePassed = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserDisconnectedMessage::timeToWait, "timeToWait"},
            json::Field{&UserDisconnectedMessage::timePassed, "timePassed"},
        };
    }
};

}  // namespace gorvane
