#pragma once
#include <cstdint>
#include <tuple>

#include "Platform/Json/Types.h"

namespace gorvane {

// Rerolls a monster. Value record: copied when handed on.
struct RerollPayload {
    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RerollPayload::Id, "id"},
        };
    }
};

}  // namespace gorvane
