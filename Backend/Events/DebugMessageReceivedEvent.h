#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "Platform/Json/Types.h"

namespace gorvane {

// The server's whole match state, for debugging: a map of member name to any
// JSON value, in the document's order. Raised by the match service; nothing
// hears it. Not locked.
struct DebugMessageReceivedEvent {
    json::OrderedMap<std::string, nlohmann::json> Message;

    // Parses `text`; throws json::JsonError when it is not a JSON object.
    explicit DebugMessageReceivedEvent(std::string_view text);
};

}  // namespace gorvane
