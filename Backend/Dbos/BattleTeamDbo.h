#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/BattleMode.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A saved battle team. Value record: copied when handed on.
struct BattleTeamDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text TeamName;
    // In slot order.
    json::List<json::Text> MonsterIds;
    gorvane::BattleMode TeamBattleMode{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BattleTeamDbo::Id, "id"},
            json::Field{&BattleTeamDbo::TeamName, "teamName"},
            json::Field{&BattleTeamDbo::MonsterIds, "monsterIds"},
            json::Field{&BattleTeamDbo::TeamBattleMode, "battleMode"},
        };
    }
};

}  // namespace gorvane
