/*
 * Holds the modifier that ItemDbo embeds by value, with a JSON key for each data member. It is
 * data only: no code here applies Magnitude or checks that the other members suit it.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/AbilityGroups.h"
#include "Backend/Types/MagnitudeType.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/ModifierType.h"
#include "Backend/Types/TargetType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// What an item changes. Value record: copied when handed on.
struct ModifierDbo {
    using Marker = IDbo;

    gorvane::ModifierType Type{};
    // Type and member share a name here and in TargetType, which is why both declarations spell
    // out gorvane::.
    gorvane::MagnitudeType MagnitudeType{};
    float Magnitude = 0;
    gorvane::AbilityGroups AbilityGroup{};
    gorvane::TargetType TargetType{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ModifierDbo::Type, "type"},
            json::Field{&ModifierDbo::MagnitudeType, "magnitudeType"},
            json::Field{&ModifierDbo::Magnitude, "magnitude"},
            json::Field{&ModifierDbo::AbilityGroup, "abilityGroup"},
            json::Field{&ModifierDbo::TargetType, "targetType"},
        };
    }
};

}  // namespace gorvane
