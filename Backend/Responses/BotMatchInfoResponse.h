#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Whether computer matches are offered, and the bounds in milliseconds of the wait before one.
// Value record: copied when handed on.
struct BotMatchInfoResponse {
    using Marker = IResponse;

    bool trainingMatchEnabled = false;
    bool BotMatchEnabled = false;
    std::int32_t BotMatchMinWaitingPeriodInMiliseconds = 0;
    std::int32_t BotMatchMaxWaitingPeriodInMiliseconds = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BotMatchInfoResponse::trainingMatchEnabled, "trainingMatchEnabled"},
            json::Field{&BotMatchInfoResponse::BotMatchEnabled, "botMatchEnabled"},
            json::Field{&BotMatchInfoResponse::BotMatchMinWaitingPeriodInMiliseconds,
                        "botMatchMinWaitingPeriodInMiliseconds"},
            json::Field{&BotMatchInfoResponse::BotMatchMaxWaitingPeriodInMiliseconds,
                        "botMatchMaxWaitingPeriodInMiliseconds"},
        };
    }
};

}  // namespace gorvane
