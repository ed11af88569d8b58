#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Changes a monster's abilities. Value record: copied when handed on.
struct ChangeAbilityPayload {
    using Marker = IPayload;

    json::List<json::Text> MonsterIds;
    // Entries may be null: an emptied slot.
    json::List<json::Text> AbilitiesIds;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ChangeAbilityPayload::MonsterIds, "monsterIds"},
            json::Field{&ChangeAbilityPayload::AbilitiesIds, "abilitiesIds"},
        };
    }
};

}  // namespace gorvane
