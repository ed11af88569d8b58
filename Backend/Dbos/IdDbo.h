#pragma once
#include <cstdint>
#include <memory>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// One user id of a partial name search. Shared record: held through std::shared_ptr, one instance
// for every holder.
struct IdDbo {
    using Marker = IDbo;

    json::Text Id;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&IdDbo::Id, "id"},
        };
    }
};

}  // namespace gorvane
