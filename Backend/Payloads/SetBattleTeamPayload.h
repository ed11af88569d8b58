/*
 * Describes a team by id, name, member monsters and battle mode, with JsonMembers giving each its
 * JSON key.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/BattleMode.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Saves a battle team. Value record: copied when handed on.
struct SetBattleTeamPayload {
    using Marker = IPayload;

    json::Text TeamId;
    json::Text TeamName;
    json::List<json::Text> MonsterIds;
    // The member has the same name as its type, so the type is qualified with gorvane::, and {}
    // value-initializes it.
    gorvane::BattleMode BattleMode{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SetBattleTeamPayload::TeamId, "teamId"},
            json::Field{&SetBattleTeamPayload::TeamName, "teamName"},
            json::Field{&SetBattleTeamPayload::MonsterIds, "monsterIds"},
            json::Field{&SetBattleTeamPayload::BattleMode, "battleMode"},
        };
    }
};

}  // namespace gorvane
