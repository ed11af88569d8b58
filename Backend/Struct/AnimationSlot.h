#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/AnimActionType.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Which animation a monster plays for one kind of action. Shared record: held through
// std::shared_ptr, one instance for every holder.
struct AnimationSlot {
    json::Text AnimationId;
    gorvane::AnimActionType ActionType{};

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AnimationSlot::AnimationId, "animationId"},
            json::Field{&AnimationSlot::ActionType, "actionType"},
        };
    }
};

}  // namespace gorvane
