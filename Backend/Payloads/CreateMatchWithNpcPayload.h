#pragma once
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// The body of "createMatchWithNpcRpc". Value record: copied when handed on.
struct CreateMatchWithNpcPayload {
    using Marker = IPayload;
    bool IsTraining = false;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Field{&CreateMatchWithNpcPayload::IsTraining, "IsTraining"}};
    }
};

}  // namespace gorvane
