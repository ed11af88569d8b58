#include "Platform/Json/JsonError.h"

namespace gorvane::json {

JsonError::JsonError(std::string_view typeName, std::string path, std::string reason)
    : std::runtime_error("Cannot read " + std::string(typeName) + ": " + reason + " (at " + path +
                         ")"),
      _typeName(typeName),
      _path(std::move(path)),
      _reason(std::move(reason)) {}

}  // namespace gorvane::json
