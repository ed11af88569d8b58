#pragma once
// Reading and writing options. The defaults are the conventions of the game
// records; the other settings serve other services' documents.
#include <cstddef>

namespace gorvane::json {

struct ReadOptions {
    // Objects and arrays nested deeper than this fail the document.
    std::size_t MaxDepth = 128;
};

struct WriteOptions {
    // Leave out members whose value is null (text, list, map, optional,
    // shared record or JSON value) instead of writing null.
    bool OmitNulls = false;
    // Write enumeration members by name (numbers without a name stay numbers).
    bool EnumsAsNames = false;
};

}  // namespace gorvane::json
