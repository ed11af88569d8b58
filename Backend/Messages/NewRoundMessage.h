#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The end of a round of a multi-round match. Value record: copied when handed on.
struct NewRoundMessage {
    using Marker = IMessage;

    json::List<gorvane::MonsterDbo> SelfMonsters;
    json::List<gorvane::MonsterDbo> EnemyMonsters;
    // The player won the round.
    bool IsWinner = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&NewRoundMessage::SelfMonsters, "selfMonsters"},
            json::Field{&NewRoundMessage::EnemyMonsters, "enemyMonsters"},
            json::Field{&NewRoundMessage::IsWinner, "isWinner"},
        };
    }
};

}  // namespace gorvane
