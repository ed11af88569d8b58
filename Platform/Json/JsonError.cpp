/*
 * Builds the one-line message of a JsonError and keeps its parts for separate reading.
 */
#include "Platform/Json/JsonError.h"

namespace gorvane::json {

// The base is initialized first, so the message copies `path` and `reason` before the members move
// from them.
JsonError::JsonError(std::string_view typeName, std::string path, std::string reason)
    : std::runtime_error(std::string("Cannot read ")
                             .append(typeName)
                             .append(": ")
                             .append(reason)
                             .append(" (at ")
                             .append(path)
                             .append(")")),
      _typeName(typeName),
      _path(std::move(path)),
      _reason(std::move(reason)) {}

}  // namespace gorvane::json
