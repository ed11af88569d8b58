#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/AbilityEffectType.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One visible effect of a resolved action. Value record: copied when handed on.
struct DamageFeedbackInfosDbo {
    using Marker = IDbo;

    gorvane::AbilityEffectType Type{};
    // Attribute index held as a float.
    float AttributeIndex = 0;
    float AttributePower = 0;
    gorvane::Genesis AbilityGenesis{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DamageFeedbackInfosDbo::Type, "type"},
            json::Field{&DamageFeedbackInfosDbo::AttributeIndex, "attributeIndex"},
            json::Field{&DamageFeedbackInfosDbo::AttributePower, "attributePower"},
            json::Field{&DamageFeedbackInfosDbo::AbilityGenesis, "abilityGenesis"},
        };
    }
};

}  // namespace gorvane
