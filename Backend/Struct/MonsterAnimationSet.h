#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Struct/AnimationSlot.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The animations of one monster. Value record: copied when handed on.
struct MonsterAnimationSet {
    json::Text MonsterId;
    json::List<std::shared_ptr<gorvane::AnimationSlot>> Animations;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterAnimationSet::MonsterId, "monsterId"},
            json::Field{&MonsterAnimationSet::Animations, "animations"},
        };
    }
};

}  // namespace gorvane
