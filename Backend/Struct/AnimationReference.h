#pragma once
// The records of "getAnimationsRefRpc": which animator state plays each action of a monster.
#include <tuple>

#include "Backend/Struct/AnimationSlot.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The server's answer: a monster's animation table.
struct PayloadAnimationReference {
    json::Text monsterId{};
    json::List<AnimationSlot> animations{};
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PayloadAnimationReference::monsterId, "monsterId"},
            json::Field{&PayloadAnimationReference::animations, "animations"},
        };
    }
};

// The request of a monster's animation table.
struct AnimReferenceRequestPayload {
    json::Text monsterId{};
    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&AnimReferenceRequestPayload::monsterId, "monsterId"}};
    }
};

}  // namespace gorvane
