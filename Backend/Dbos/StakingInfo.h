#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A monster's staking state. Value record: copied when handed on.
struct StakingInfo {
    using Marker = IDbo;

    bool IsStaked = false;
    std::int64_t StartedWhen = 0;
    std::int64_t LastStakingFetch = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&StakingInfo::IsStaked, "isStaked"},
            json::Field{&StakingInfo::StartedWhen, "startedWhen"},
            json::Field{&StakingInfo::LastStakingFetch, "lastStakingFetch"},
        };
    }
};

}  // namespace gorvane
