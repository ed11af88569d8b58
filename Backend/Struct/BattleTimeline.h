#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/MonsterSpot.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The turn-order time bar. Shared record: held through std::shared_ptr, one instance for every
// holder.
struct BattleTimeline {
    std::int32_t Ticks = 0;
    std::int32_t Rounds = 0;
    json::List<std::shared_ptr<gorvane::MonsterSpot>> Spots;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BattleTimeline::Ticks, "Ticks"},
            json::Field{&BattleTimeline::Rounds, "Rounds"},
            json::Field{&BattleTimeline::Spots, "Spots"},
        };
    }
};

}  // namespace gorvane
