#pragma once
#include <cstdint>
#include <string_view>

namespace gorvane {

struct DatabaseSettings {
    // Objects asked for per page when a storage collection is listed.
    static constexpr std::int32_t ObjectListLimit = 100;
    // The user that owns the public catalogue objects.
    static constexpr std::string_view SystemUserId = "00000000-0000-0000-0000-000000000000";
};

}  // namespace gorvane
