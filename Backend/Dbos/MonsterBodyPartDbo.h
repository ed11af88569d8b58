#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Struct/MonsterSkinInfo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A monster's body-part skins, each map keyed by MonsterLayer number. Value record: copied when
// handed on.
struct MonsterBodyPartDbo {
    using Marker = IDbo;

    // The skin worn on each layer.
    json::Map<std::int32_t, gorvane::MonsterSkinInfo> Current;
    // One skin per layer.
    json::Map<std::int32_t, gorvane::MonsterSkinInfo> Original;
    // Several skins per layer.
    json::Map<std::int32_t, json::List<gorvane::MonsterSkinInfo>> Available;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterBodyPartDbo::Current, "current"},
            json::Field{&MonsterBodyPartDbo::Original, "original"},
            json::Field{&MonsterBodyPartDbo::Available, "available"},
        };
    }
};

}  // namespace gorvane
