#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The monsters of both sides at the start of a match. Value record: copied when handed on.
struct BeginMatchMessage {
    using Marker = IMessage;

    json::List<gorvane::MonsterDbo> SelfMonsters;
    json::List<gorvane::MonsterDbo> EnemyMonsters;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BeginMatchMessage::SelfMonsters, "selfMonsters"},
            json::Field{&BeginMatchMessage::EnemyMonsters, "enemyMonsters"},
        };
    }
};

}  // namespace gorvane
