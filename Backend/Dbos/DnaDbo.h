#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/Effect.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Definition of one DNA attribute. Value record: copied when handed on.
struct DnaDbo {
    using Marker = IDbo;

    json::Text Name;
    json::Text Description;
    float BaseValue = 0;
    json::Text ValueFormat;
    json::List<gorvane::Effect> Effects;
    // The attribute's number in alphabetical order (Dexterity 0 .. Strength 5).
    std::int32_t Index = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DnaDbo::Name, "name"},
            json::Field{&DnaDbo::Description, "description"},
            json::Field{&DnaDbo::BaseValue, "baseValue"},
            json::Field{&DnaDbo::ValueFormat, "valueFormat"},
            json::Field{&DnaDbo::Effects, "effects"},
            json::Field{&DnaDbo::Index, "index"},
        };
    }
};

}  // namespace gorvane
