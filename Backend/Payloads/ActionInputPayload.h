#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/ActionInputDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The player's input of one turn. Value record: copied when handed on.
struct ActionInputPayload {
    using Marker = IPayload;

    json::List<gorvane::ActionInputDbo> Actions;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ActionInputPayload::Actions, "actions"},
        };
    }
};

}  // namespace gorvane
