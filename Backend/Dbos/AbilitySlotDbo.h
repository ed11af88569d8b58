#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One ability slot of a monster. Value record: copied when handed on.
struct AbilitySlotDbo {
    using Marker = IDbo;

    // Monster level from which the slot can be used.
    std::uint32_t LevelRestriction = 0;
    // The slot's ability is fixed.
    bool Immutable = false;
    // The ability in the slot; empty or blank for an empty slot.
    json::Text AbilityId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AbilitySlotDbo::LevelRestriction, "levelRestriction"},
            json::Field{&AbilitySlotDbo::Immutable, "immutable"},
            json::Field{&AbilitySlotDbo::AbilityId, "abilityId"},
        };
    }
};

}  // namespace gorvane
