#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Levels a monster up. Value record: copied when handed on.
struct IncreaseLevelPayload {
    using Marker = IPayload;

    json::Text MonsterId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IncreaseLevelPayload::MonsterId, "monsterId"},
        };
    }
};

}  // namespace gorvane
