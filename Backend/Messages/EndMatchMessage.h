#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/MissionDbo.h"
#include "Backend/Struct/MonsterResultAfterBattle.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The end of the match. Value record: copied when handed on.
struct EndMatchMessage {
    using Marker = IMessage;

    bool IsWinner = false;
    // Result of each of the player's monsters.
    json::List<std::shared_ptr<gorvane::MonsterResultAfterBattle>> Monsters;
    float lootpotWon = 0;
    float lootpotLost = 0;
    // The player's missions after the match.
    json::List<gorvane::MissionDbo> MissionDbo;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EndMatchMessage::IsWinner, "isWinner"},
            json::Field{&EndMatchMessage::Monsters, "monsters"},
            json::Field{&EndMatchMessage::lootpotWon, "lootpotWon"},
            json::Field{&EndMatchMessage::lootpotLost, "lootpotLost"},
            json::Field{&EndMatchMessage::MissionDbo, "missionsProgress"},
        };
    }
};

}  // namespace gorvane
