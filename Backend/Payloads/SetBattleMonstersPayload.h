#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/BattleMode.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Sets the monsters of a battle. Value record: copied when handed on.
struct SetBattleMonstersPayload {
    using Marker = IPayload;

    json::List<json::Text> MonstersId;
    gorvane::BattleMode BattleMode{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SetBattleMonstersPayload::MonstersId, "monstersId"},
            json::Field{&SetBattleMonstersPayload::BattleMode, "battleMode"},
        };
    }
};

}  // namespace gorvane
