/*
 * Holds one level-up reward and the JSON key for each data member. Several keys are shorter than
 * the member names. Because holders share one instance, setting Received through one of them is
 * seen by the rest.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Backend/Types/CoinType.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One level-up reward. Shared record: held through std::shared_ptr, one instance for every holder.
struct MonsterLevelRewardsDbo {
    using Marker = IDbo;

    std::int32_t LevelRequired = 0;
    json::Text Name;
    json::Text ItemId;
    // Optional, so a reward without a coin stays distinct from one whose coin is the enum's zero
    // value. Check it before reading.
    std::optional<gorvane::CoinType> CoinType;
    // The only amount in the record, with no separate count for ItemId and CoinType.
    std::int32_t Quantity = 0;
    bool GainNewAbility = false;
    bool Received = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterLevelRewardsDbo::LevelRequired, "levelRequired"},
            json::Field{&MonsterLevelRewardsDbo::Name, "name"},
            json::Field{&MonsterLevelRewardsDbo::ItemId, "item"},
            json::Field{&MonsterLevelRewardsDbo::CoinType, "coin"},
            json::Field{&MonsterLevelRewardsDbo::Quantity, "quant"},
            json::Field{&MonsterLevelRewardsDbo::GainNewAbility, "gainNewAbility"},
            json::Field{&MonsterLevelRewardsDbo::Received, "received"},
        };
    }
};

}  // namespace gorvane
