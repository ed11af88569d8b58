#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A reference to one monster. Value record: copied when handed on.
struct MonsterReferenceDbo {
    using Marker = IDbo;

    // The monster's NftId.
    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&MonsterReferenceDbo::Id, "id"},
        };
    }
};

}  // namespace gorvane
