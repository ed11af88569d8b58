/*
 * Ties one monster's id to a list of attribute entries, each under its own JSON key.
 */
#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/AttributeDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Spends attribute points. Value record: copied when handed on.
struct IncreaseAttributePayload {
    using Marker = IPayload;

    json::Text MonsterId;
    // A list, so one request can carry entries for several attributes of the same monster.
    json::List<gorvane::AttributeDbo> AttributeIncreaseValues;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IncreaseAttributePayload::MonsterId, "monsterId"},
            json::Field{&IncreaseAttributePayload::AttributeIncreaseValues,
                        "attributeIncreaseValues"},
        };
    }
};

}  // namespace gorvane
