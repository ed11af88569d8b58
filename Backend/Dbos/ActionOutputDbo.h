#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/AbilityDbo.h"
#include "Backend/Dbos/DamageFeedbackInfosDbo.h"
#include "Backend/Dbos/ItemDbo.h"
#include "Backend/Dbos/ItemSlotDbo.h"
#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/ActionType.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One resolved action. Shared record: held through std::shared_ptr, one instance for every holder.
struct ActionOutputDbo {
    using Marker = IDbo;

    gorvane::ActionType Type{};
    // Damage, healing or regeneration.
    float Magnitude = 0;
    bool IsCritical = false;
    // The acting monster after the action.
    gorvane::MonsterDbo SourceMonster;
    // The target after the action.
    gorvane::MonsterDbo TargetMonster;
    gorvane::AbilityDbo Ability;
    gorvane::ItemDbo Item;
    // The slot the item came from.
    gorvane::ItemSlotDbo ItemSlot;
    // Visible effects of the action.
    json::List<gorvane::DamageFeedbackInfosDbo> DamageFeedbackInfosDbos;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ActionOutputDbo::Type, "type"},
            json::Field{&ActionOutputDbo::Magnitude, "magnitude"},
            json::Field{&ActionOutputDbo::IsCritical, "isCritical"},
            json::Field{&ActionOutputDbo::SourceMonster, "sourceMonster"},
            json::Field{&ActionOutputDbo::TargetMonster, "targetMonster"},
            json::Field{&ActionOutputDbo::Ability, "ability"},
            json::Field{&ActionOutputDbo::Item, "item"},
            json::Field{&ActionOutputDbo::ItemSlot, "itemSlot"},
            json::Field{&ActionOutputDbo::DamageFeedbackInfosDbos, "damageFeedbackInfos"},
        };
    }
};

}  // namespace gorvane
