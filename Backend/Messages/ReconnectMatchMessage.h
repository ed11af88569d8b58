#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/UserBattleInfo.h"
#include "Backend/Struct/UserPresence.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// What the client needs to rejoin a running battle. Value record: copied when handed on.
struct ReconnectMatchMessage {
    using Marker = IMessage;

    std::int32_t BackgroundIndex = 0;
    std::int32_t SoundIndex = 0;
    gorvane::UserBattleInfo SelfUserBattleInfo;
    gorvane::UserBattleInfo EnemyUserBattleInfo;
    // Turn time in seconds.
    std::int32_t BattleTime = 0;
    // Time the match has run.
    float MatchTime = 0;
    // A BattleMode number.
    std::int32_t BattleMode = 0;
    json::List<std::shared_ptr<gorvane::UserPresence>> Presences;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ReconnectMatchMessage::BackgroundIndex, "backgroundIndex"},
            json::Field{&ReconnectMatchMessage::SoundIndex, "soundIndex"},
            json::Field{&ReconnectMatchMessage::SelfUserBattleInfo, "selfUserBattleInfo"},
            json::Field{&ReconnectMatchMessage::EnemyUserBattleInfo, "enemyUserBattleInfo"},
            json::Field{&ReconnectMatchMessage::BattleTime, "battleTime"},
            json::Field{&ReconnectMatchMessage::MatchTime, "matchTime"},
            json::Field{&ReconnectMatchMessage::BattleMode, "battleMode"},
            json::Field{&ReconnectMatchMessage::Presences, "presences"},
        };
    }
};

}  // namespace gorvane
