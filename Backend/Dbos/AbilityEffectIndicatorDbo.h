#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/AbilityEffectSpecDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// An effect in force. Shared record: held through std::shared_ptr, one instance for every holder.
struct AbilityEffectIndicatorDbo {
    using Marker = IDbo;

    gorvane::AbilityEffectSpecDbo Effect;
    // The monsters under it.
    json::List<json::Text> TargetIds;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AbilityEffectIndicatorDbo::Effect, "effect"},
            json::Field{&AbilityEffectIndicatorDbo::TargetIds, "targetIds"},
        };
    }
};

}  // namespace gorvane
