#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// A team inside the account metadata. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct CurrentBattleTeam {
    json::Text id;
    json::Text teamName;
    // A BattleMode number.
    std::optional<std::int32_t> battleMode;
    json::List<json::Text> monsterIds;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&CurrentBattleTeam::id, "id"},
            json::Field{&CurrentBattleTeam::teamName, "teamName"},
            json::Field{&CurrentBattleTeam::battleMode, "battleMode"},
            json::Field{&CurrentBattleTeam::monsterIds, "monsterIds"},
        };
    }
};

}  // namespace gorvane
