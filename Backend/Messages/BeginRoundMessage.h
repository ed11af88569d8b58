#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/AbilityEffectIndicatorDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Struct/BattleTimeline.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The start of a turn. Value record: copied when handed on.
struct BeginRoundMessage {
    using Marker = IMessage;

    // The monster that acts now.
    json::Text CurrentMonsterAction;
    json::List<json::Text> MonsterActionOrder;
    // Which monsters may be given input.
    json::List<bool> AvailableMonsterInput;
    // Effects in force.
    json::List<std::shared_ptr<gorvane::AbilityEffectIndicatorDbo>> ActiveEffects;
    // The turn-order time bar.
    std::shared_ptr<gorvane::BattleTimeline> TimelineState;
    json::List<gorvane::MonsterDbo> SelfMonstersDbo;
    json::List<gorvane::MonsterDbo> EnemyMonstersDbo;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BeginRoundMessage::CurrentMonsterAction, "currentMonsterAction"},
            json::Field{&BeginRoundMessage::MonsterActionOrder, "monsterActionOrder"},
            json::Field{&BeginRoundMessage::AvailableMonsterInput, "availableMonsterInput"},
            json::Field{&BeginRoundMessage::ActiveEffects, "activeEffects"},
            json::Field{&BeginRoundMessage::TimelineState, "timelineState"},
            json::Field{&BeginRoundMessage::SelfMonstersDbo, "selfMonsters"},
            json::Field{&BeginRoundMessage::EnemyMonstersDbo, "enemyMonsters"},
        };
    }
};

}  // namespace gorvane
