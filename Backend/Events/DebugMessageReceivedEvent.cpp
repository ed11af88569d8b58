/*
 * Parses the text during construction, so a failed parse leaves no event behind.
 */
#include "Backend/Events/DebugMessageReceivedEvent.h"

#include "Platform/Json/Json.h"

namespace gorvane {

DebugMessageReceivedEvent::DebugMessageReceivedEvent(std::string_view text)
    : Message(json::FromJson<json::OrderedMap<std::string, nlohmann::json>>(text)) {}

}  // namespace gorvane
