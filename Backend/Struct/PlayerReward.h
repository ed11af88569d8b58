#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Backend/Types/RewardDefinition.h"
#include "Backend/Types/RewardType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One reward line of notifications, mail and leaderboard prizes. Shared record: held through
// std::shared_ptr, one instance for every holder.
struct PlayerReward {
    gorvane::RewardType type{};
    gorvane::RewardDefinition definition{};
    std::optional<std::int32_t> quantity;
    std::optional<bool> received;
    json::Text rewardKey;
    // Rewarded item.
    json::Text itemId;
    json::Text externalReward;
    // A CoinType number.
    std::optional<std::int32_t> coin;
    json::Text abilityReward;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PlayerReward::type, "type"},
            json::Field{&PlayerReward::definition, "definition"},
            json::Field{&PlayerReward::quantity, "quantity"},
            json::Field{&PlayerReward::received, "received"},
            json::Field{&PlayerReward::rewardKey, "rewardKey"},
            json::Field{&PlayerReward::itemId, "item"},
            json::Field{&PlayerReward::externalReward, "externalReward"},
            json::Field{&PlayerReward::coin, "coin"},
            json::Field{&PlayerReward::abilityReward, "abilityReward"},
        };
    }
};

}  // namespace gorvane
