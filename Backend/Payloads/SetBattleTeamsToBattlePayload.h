#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/BattleMode.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Chooses the battle team of a mode. Value record: copied when handed on.
struct SetBattleTeamsToBattlePayload {
    using Marker = IPayload;

    json::Text CurrentBattleTeamId;
    gorvane::BattleMode BattleMode{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&SetBattleTeamsToBattlePayload::CurrentBattleTeamId, "currentBattleTeamId"},
            json::Field{&SetBattleTeamsToBattlePayload::BattleMode, "battleMode"},
        };
    }
};

}  // namespace gorvane
