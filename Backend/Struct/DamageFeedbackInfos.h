#pragma once
#include <cstdint>
#include <optional>
#include <tuple>

#include "Backend/Types/AbilityEffectType.h"
#include "Backend/Types/Genesis.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Description of one effect of an ability. Value record: copied when handed on.
struct DamageFeedbackInfos {
    gorvane::AbilityEffectType Type{};
    // Duration in turns; 0 or less for an effect applied once.
    std::int32_t Duration = 0;
    // Amount = BaseValue + Multiplier x the acting monster's power.
    float BaseValue = 0;
    float Multiplier = 0;
    std::optional<gorvane::Genesis> AbilityGenesis;
    // Attribute the effect works on.
    std::optional<std::int32_t> AttributeIndex;
    bool IsNegative = false;
    std::int32_t Priority = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DamageFeedbackInfos::Type, "type"},
            json::Field{&DamageFeedbackInfos::Duration, "duration"},
            json::Field{&DamageFeedbackInfos::BaseValue, "baseValue"},
            json::Field{&DamageFeedbackInfos::Multiplier, "multiplier"},
            json::Field{&DamageFeedbackInfos::AbilityGenesis, "abilityGenesis"},
            json::Field{&DamageFeedbackInfos::AttributeIndex, "attributeIndex"},
            json::Field{&DamageFeedbackInfos::IsNegative, "isNegative"},
            json::Field{&DamageFeedbackInfos::Priority, "priority"},
        };
    }
};

}  // namespace gorvane
