/*
 * Converts match state to and from JSON with its bytes as base64, measures how deeply JSON text
 * nests, and turns JSON library errors into std::invalid_argument for FromJsonText.
 */
#include "Platform/GameServer/Wire.h"

#include <algorithm>
#include <stdexcept>

#include "Platform/GameServer/Detail/Codec.h"

namespace gorvane::gameserver {

void to_json(Json& j, const MatchState& state) {
    j = Json{{"MatchId", state.MatchId},
             {"OpCode", state.OpCode},
             {"State", detail::Base64Encode(state.State)},
             {"UserPresence", state.UserPresence}};
}

// Fills a local first, so a throw at any member leaves the caller's state unchanged.
void from_json(const Json& j, MatchState& state) {
    MatchState read;
    read.MatchId = j.value("MatchId", std::string());
    read.OpCode = j.value("OpCode", std::int64_t{0});
    auto bytes = detail::Base64Decode(j.value("State", std::string()));
    if (!bytes) {
        // A Json exception type, so FromJsonText catches it like a parse error.
        throw Json::other_error::create(501, "match state body is not base64", &j);
    }
    read.State = std::move(*bytes);
    read.UserPresence = j.value("UserPresence", std::optional<UserPresence>());
    state = std::move(read);
}

// One pass without recursion or validation; {"a":[1,"]"]} gives 2, as the quoted bracket is
// skipped.
std::size_t JsonNesting(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields just the next character, so \" stays inside the string while \\"
            // ends it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth check above keeps a stray closer from wrapping the unsigned count.
            --depth;
        }
    }
    return deepest;
}

namespace detail {
void ThrowMalformed(const std::string& what, const std::exception& error) {
    throw std::invalid_argument("malformed " + what + ": " + error.what());
}
}  // namespace detail

}  // namespace gorvane::gameserver
