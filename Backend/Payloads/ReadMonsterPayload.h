#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Reads a monster's unlocked skills. Value record: copied when handed on.
struct ReadMonsterPayload {
    using Marker = IPayload;

    json::Text MonsterId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ReadMonsterPayload::MonsterId, "monsterId"},
        };
    }
};

}  // namespace gorvane
