#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One side of a battle. Value record: copied when handed on.
struct UserBattleInfo {
    json::Text AvatarId;
    json::Text Rank;
    json::Text Nickname;
    json::List<gorvane::MonsterDbo> Monsters;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&UserBattleInfo::AvatarId, "AvatarId"},
            json::Field{&UserBattleInfo::Rank, "Rank"},
            json::Field{&UserBattleInfo::Nickname, "Nickname"},
            json::Field{&UserBattleInfo::Monsters, "Monsters"},
        };
    }
};

}  // namespace gorvane
