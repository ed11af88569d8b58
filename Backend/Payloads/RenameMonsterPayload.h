#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Renames a monster. Value record: copied when handed on.
struct RenameMonsterPayload {
    using Marker = IPayload;

    json::Text MonsterId;
    json::Text NewNickname;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&RenameMonsterPayload::MonsterId, "monsterId"},
            json::Field{&RenameMonsterPayload::NewNickname, "newNickname"},
        };
    }
};

}  // namespace gorvane
