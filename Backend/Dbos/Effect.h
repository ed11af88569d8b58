#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One effect of a DNA attribute. Value record: copied when handed on.
struct Effect {
    using Marker = IDbo;

    json::Text Type;
    json::Text Value;
    float Multiplier = 0;
    float BaseValue = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&Effect::Type, "type"},
            json::Field{&Effect::Value, "value"},
            json::Field{&Effect::Multiplier, "multiplier"},
            json::Field{&Effect::BaseValue, "baseValue"},
        };
    }
};

}  // namespace gorvane
