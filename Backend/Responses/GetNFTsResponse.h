#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Dbos/MonsterDbo.h"
#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The monsters of the player's wallet. Value record: copied when handed on.
struct GetNFTsResponse {
    using Marker = IResponse;

    bool Success = false;
    json::Text ErrorMessage;
    json::List<gorvane::MonsterDbo> Monsters;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&GetNFTsResponse::Success, "success"},
            json::Field{&GetNFTsResponse::ErrorMessage, "errorMessage"},
            json::Field{&GetNFTsResponse::Monsters, "monsters"},
        };
    }
};

}  // namespace gorvane
