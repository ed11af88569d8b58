#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Dbos/ActionOutputDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The resolved actions of a turn, played in list order. Shared record: held through
// std::shared_ptr, one instance for every holder.
struct ActionOutputMessage {
    using Marker = IMessage;

    json::List<std::shared_ptr<gorvane::ActionOutputDbo>> Actions;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&ActionOutputMessage::Actions, "actions"},
        };
    }
};

}  // namespace gorvane
