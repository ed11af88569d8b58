#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A loading tip. Value record: copied when handed on.
struct TipDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Title;
    json::Text Description;
    // Only enabled tips are shown.
    bool Enabled = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&TipDbo::Id, "id"},
            json::Field{&TipDbo::Title, "title"},
            json::Field{&TipDbo::Description, "description"},
            json::Field{&TipDbo::Enabled, "enabled"},
        };
    }
};

}  // namespace gorvane
