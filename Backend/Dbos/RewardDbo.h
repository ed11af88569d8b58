/*
 * Ties four prize entries to their JSON keys. The prizes are held by shared pointer, so a copied
 * record still points at the same PlayerReward objects, and changing one through a copy changes it
 * for every holder.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/PlayerReward.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The prize table of a leaderboard. Value record: copied when handed on.
struct RewardDbo {
    using Marker = IDbo;

    // Null until set, so check each prize before dereferencing it.
    std::shared_ptr<gorvane::PlayerReward> Gold;
    std::shared_ptr<gorvane::PlayerReward> Silver;
    std::shared_ptr<gorvane::PlayerReward> Bronze;
    std::shared_ptr<gorvane::PlayerReward> TopTen;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RewardDbo::Gold, "gold"},
            json::Field{&RewardDbo::Silver, "silver"},
            json::Field{&RewardDbo::Bronze, "bronze"},
            json::Field{&RewardDbo::TopTen, "topTen"},
        };
    }
};

}  // namespace gorvane
