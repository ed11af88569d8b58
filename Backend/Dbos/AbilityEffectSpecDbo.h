/*
 * Describes one ability effect as plain data and binds each member to its JSON key.
 * AbilityEffectIndicatorDbo embeds this record by value and adds the targets the effect is on.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/AbilityEffectType.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The description of one ability effect. Value record: copied when handed on.
struct AbilityEffectSpecDbo {
    using Marker = IDbo;

    gorvane::AbilityEffectType Type{};
    // A float, so the type itself also admits fractions of a round.
    float DurationInRounds = 0;
    float Priority = 0;
    float Power = 0;
    float Accuracy = 0;
    // Optional so that an absent index stays distinct from index 0; check it before reading the
    // value.
    std::optional<float> AttributeIndex{};
    // Harms its target.
    bool IsNegativeEffect = false;
    float Execution = 0;
    float MonsterBasePower = 0;
    bool ExecuteOnInstigatorTurn = false;
    // Empty means no element is given, which a plain enum could not tell apart from its zero
    // value.
    std::optional<gorvane::Genesis> Genesis{};

    // Binding goes by these entries, so a renamed member keeps its key as long as the string stays
    // the same.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AbilityEffectSpecDbo::Type, "type"},
            json::Field{&AbilityEffectSpecDbo::DurationInRounds, "durationInRounds"},
            json::Field{&AbilityEffectSpecDbo::Priority, "priority"},
            json::Field{&AbilityEffectSpecDbo::Power, "power"},
            json::Field{&AbilityEffectSpecDbo::Accuracy, "accuracy"},
            json::Field{&AbilityEffectSpecDbo::AttributeIndex, "attributeIndex"},
            json::Field{&AbilityEffectSpecDbo::IsNegativeEffect, "isNegativeEffect"},
            json::Field{&AbilityEffectSpecDbo::Execution, "execution"},
            json::Field{&AbilityEffectSpecDbo::MonsterBasePower, "monsterBasePower"},
            json::Field{&AbilityEffectSpecDbo::ExecuteOnInstigatorTurn, "executeOnInstigatorTurn"},
            json::Field{&AbilityEffectSpecDbo::Genesis, "genesis"},
        };
    }
};

}  // namespace gorvane
