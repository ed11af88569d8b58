#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A monster on the turn-order time bar. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct MonsterSpot {
    json::Text MonsterId;
    float Position = 0;
    float Speed = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterSpot::MonsterId, "MonsterId"},
            json::Field{&MonsterSpot::Position, "Position"},
            json::Field{&MonsterSpot::Speed, "Speed"},
        };
    }
};

}  // namespace gorvane
