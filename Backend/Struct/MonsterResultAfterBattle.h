#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The result of one monster of a match. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct MonsterResultAfterBattle {
    // The monster after the match.
    gorvane::MonsterDbo Monster;
    float ExpEarned = 0;
    float ExpToNextLevel = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterResultAfterBattle::Monster, "monster"},
            json::Field{&MonsterResultAfterBattle::ExpEarned, "expEarned"},
            json::Field{&MonsterResultAfterBattle::ExpToNextLevel, "expToNextLevel"},
        };
    }
};

}  // namespace gorvane
