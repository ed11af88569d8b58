#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterReferenceDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's favourite monsters. Value record: copied when handed on.
struct FavoriteMonstersDbo {
    using Marker = IDbo;

    json::List<gorvane::MonsterReferenceDbo> MonstersReference;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&FavoriteMonstersDbo::MonstersReference, "MonsterReference"},
        };
    }
};

}  // namespace gorvane
