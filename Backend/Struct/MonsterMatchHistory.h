#pragma once
#include <cstdint>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A monster's match counts. Value record: copied when handed on.
struct MonsterMatchHistory {
    // Matches played.
    std::int32_t matchs = 0;
    // Matches won.
    std::int32_t wins = 0;
    // Matches lost.
    std::int32_t losses = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterMatchHistory::matchs, "matchs"},
            json::Field{&MonsterMatchHistory::wins, "wins"},
            json::Field{&MonsterMatchHistory::losses, "losses"},
        };
    }
};

}  // namespace gorvane
