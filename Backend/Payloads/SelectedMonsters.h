#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Monsters selected in game. Value record: copied when handed on.
struct SelectedMonsters {
    using Marker = IPayload;

    json::List<json::Text> MonsterIds;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SelectedMonsters::MonsterIds, "monsterIds"},
        };
    }
};

}  // namespace gorvane
