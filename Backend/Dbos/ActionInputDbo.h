#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/ActionType.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One chosen action. Value record: copied when handed on.
struct ActionInputDbo {
    using Marker = IDbo;

    gorvane::ActionType Type{};
    // The acting monster.
    json::Text SourceMonsterId;
    // The chosen targets.
    json::List<json::Text> TargetMonsterIds;
    // The ability or item used.
    json::Text SourceId;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ActionInputDbo::Type, "type"},
            json::Field{&ActionInputDbo::SourceMonsterId, "sourceMonsterId"},
            json::Field{&ActionInputDbo::TargetMonsterIds, "targetMonsterIds"},
            json::Field{&ActionInputDbo::SourceId, "sourceId"},
        };
    }
};

}  // namespace gorvane
