#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/MonsterLevelRewardsDbo.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The level-up rewards of one monster. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct MonsterLevelRewards {
    // Rewards by the level that unlocks them.
    json::Map<std::int32_t, json::List<std::shared_ptr<gorvane::MonsterLevelRewardsDbo>>>
        MonsterLevelRewardSpecs;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterLevelRewards::MonsterLevelRewardSpecs, "monsterLevelRewardSpecs"},
        };
    }
};

}  // namespace gorvane
