/*
 * Gathers what a battle needs at the start into one JSON object: data for both players, monster
 * animations, scene indexes, timing and effects to prepare. JsonMembers pairs each data member
 * with its key, so a new field must also be added to that tuple to get a key. The members'
 * defaults hold until something sets them.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/AbilityEffectSpecDbo.h"
#include "Backend/Struct/MonsterAnimationSet.h"
#include "Backend/Struct/UserBattleInfo.h"
#include "Backend/Struct/UserPresence.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// What the client needs to load a battle. Value record: copied when handed on.
struct LoadingInfoMessage {
    using Marker = IMessage;

    // Both sides share one type, so only the member names and keys tell them apart.
    gorvane::UserBattleInfo SelfUserBattleInfo;
    gorvane::UserBattleInfo EnemyUserBattleInfo;
    json::List<gorvane::MonsterAnimationSet> MonstersAnimations;
    std::int32_t BackgroundIndex = 0;
    std::int32_t SoundIndex = 0;
    // Turn time in seconds.
    std::int32_t BattleTime = 0;
    // A BattleMode number.
    std::int32_t BattleMode = 0;
    // Copies of the message point to the same UserPresence objects, so a change through one shows
    // in the others.
    json::List<std::shared_ptr<gorvane::UserPresence>> Presences;
    // Effects whose visuals are prepared during loading.
    json::List<gorvane::AbilityEffectSpecDbo> PreloadMatchEffectSpecs;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&LoadingInfoMessage::SelfUserBattleInfo, "selfUserBattleInfo"},
            json::Field{&LoadingInfoMessage::EnemyUserBattleInfo, "enemyUserBattleInfo"},
            json::Field{&LoadingInfoMessage::MonstersAnimations, "monstersAnimations"},
            json::Field{&LoadingInfoMessage::BackgroundIndex, "backgroundIndex"},
            json::Field{&LoadingInfoMessage::SoundIndex, "soundIndex"},
            json::Field{&LoadingInfoMessage::BattleTime, "battleTime"},
            json::Field{&LoadingInfoMessage::BattleMode, "battleMode"},
            json::Field{&LoadingInfoMessage::Presences, "presences"},
            json::Field{&LoadingInfoMessage::PreloadMatchEffectSpecs, "preloadMatchEffectSpecs"},
        };
    }
};

}  // namespace gorvane
