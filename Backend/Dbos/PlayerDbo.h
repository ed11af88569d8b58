#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A player of the recently-played list. Value record: copied when handed on.
struct PlayerDbo {
    using Marker = IDbo;

    json::Text Id;
    json::Text Username;
    json::Text AvatarUrl;
    bool Online = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&PlayerDbo::Id, "id"},
            json::Field{&PlayerDbo::Username, "username"},
            json::Field{&PlayerDbo::AvatarUrl, "avatarUrl"},
            json::Field{&PlayerDbo::Online, "online"},
        };
    }
};

}  // namespace gorvane
