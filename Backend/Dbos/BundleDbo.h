#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/ItemStackDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A store bundle. Value record: copied when handed on.
struct BundleDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Name;
    // What the bundle contains.
    json::List<gorvane::ItemStackDbo> Items;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&BundleDbo::Id, "id"},
            json::Field{&BundleDbo::Name, "name"},
            json::Field{&BundleDbo::Items, "items"},
        };
    }
};

}  // namespace gorvane
