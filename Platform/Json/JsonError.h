#pragma once
// JsonError: a document could not be read into the record asked for. No part
// of the record is handed on. Path() names the member where reading stopped
// ("$" is the document itself, e.g. "$.abilities[1].levelRestriction"; the
// middle of a very deep path is left out). Pieces of the document in the
// message are shortened and their control characters replaced.
#include <stdexcept>
#include <string>
#include <string_view>

namespace gorvane::json {

class JsonError : public std::runtime_error {
public:
    JsonError(std::string_view typeName, std::string path, std::string reason);

    // The type that was being read, e.g. "MonsterDbo".
    const std::string& TypeName() const noexcept { return _typeName; }
    const std::string& Path() const noexcept { return _path; }
    const std::string& Reason() const noexcept { return _reason; }

private:
    std::string _typeName;
    std::string _path;
    std::string _reason;
};

}  // namespace gorvane::json
