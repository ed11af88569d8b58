/*
 * Holds one catalogue ability as plain data and binds each member to its JSON key through
 * JsonMembers. The members carry defaults, so a default-constructed record has defined values
 * before anything is read into it.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Struct/DamageFeedbackInfos.h"
#include "Backend/Types/AbilityGroups.h"
#include "Backend/Types/AbilityTargetingType.h"
#include "Backend/Types/Genesis.h"
#include "Backend/Types/Markers.h"
#include "Backend/Types/NFTCollectionType.h"
#include "Backend/Types/RarityType.h"
#include "Backend/Types/SkillScalingType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One ability of the game catalogue. Value record: copied when handed on.
struct AbilityDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Name;
    // The ability's elements.
    json::List<gorvane::Genesis> Genesis;
    // The empty braces value-initialise the member; without them a default-constructed record
    // would hold an indeterminate value if the type is a plain enum.
    gorvane::AbilityGroups Groups{};
    gorvane::AbilityTargetingType TargetingType{};
    // Ability points the ability costs.
    std::uint32_t Cost = 0;
    // Whole and unsigned here, whereas the power and accuracy of AbilityEffectSpecDbo are floats.
    std::uint32_t Power = 0;
    std::uint32_t Accuracy = 0;
    bool IsEquippable = false;
    bool IsTargetSelectable = false;
    gorvane::SkillScalingType PowerScalingType{};
    // Base-damage scaling.
    gorvane::SkillScalingType BaseScalingType{};
    // Member and type share a name, so the type is written with its namespace: inside the struct
    // the bare name means the member.
    gorvane::NFTCollectionType NFTCollectionType{};
    gorvane::RarityType RarityType{};
    gorvane::DamageFeedbackInfos PrimaryEffect;
    // The spelling matches the JSON key "secundaryEffect"; the key has to stay as the data spells
    // it.
    gorvane::DamageFeedbackInfos SecundaryEffect;
    json::Text Description;

    // A new member needs an entry here to be bound to a key. Keys do not always follow member
    // names: BaseScalingType is bound to "baseValue", PowerScalingType to "powerScaling" and
    // NFTCollectionType to "collection".
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AbilityDbo::Id, "id"},
            json::Field{&AbilityDbo::Name, "name"},
            json::Field{&AbilityDbo::Genesis, "genesis"},
            json::Field{&AbilityDbo::Groups, "groups"},
            json::Field{&AbilityDbo::TargetingType, "targetingType"},
            json::Field{&AbilityDbo::Cost, "cost"},
            json::Field{&AbilityDbo::Power, "power"},
            json::Field{&AbilityDbo::Accuracy, "accuracy"},
            json::Field{&AbilityDbo::IsEquippable, "isEquippable"},
            json::Field{&AbilityDbo::IsTargetSelectable, "isTargetSelectable"},
            json::Field{&AbilityDbo::PowerScalingType, "powerScaling"},
            json::Field{&AbilityDbo::BaseScalingType, "baseValue"},
            json::Field{&AbilityDbo::NFTCollectionType, "collection"},
            json::Field{&AbilityDbo::RarityType, "rarity"},
            json::Field{&AbilityDbo::PrimaryEffect, "primaryEffect"},
            json::Field{&AbilityDbo::SecundaryEffect, "secundaryEffect"},
            json::Field{&AbilityDbo::Description, "description"},
        };
    }
};

}  // namespace gorvane
