#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One DNA attribute of a monster. Value record: copied when handed on.
struct AttributeDbo {
    using Marker = IDbo;

    float InitialValue = 0;
    float BaseValue = 0;
    float CurrentValue = 0;
    // The attribute's name.
    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AttributeDbo::InitialValue, "initialValue"},
            json::Field{&AttributeDbo::BaseValue, "baseValue"},
            json::Field{&AttributeDbo::CurrentValue, "currentValue"},
            json::Field{&AttributeDbo::Id, "id"},
        };
    }
};

}  // namespace gorvane
