#pragma once
#include <cstdint>
#include <tuple>

#include "Backend/Types/Markers.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// A monster's energy. Value record: copied when handed on.
struct EnergyDbo {
    using Marker = IDbo;

    // Energy as a fraction of full.
    float Percentage = 0;
    // Time stamp kept by the server.
    double StartTime = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&EnergyDbo::Percentage, "percentage"},
            json::Field{&EnergyDbo::StartTime, "startTime"},
        };
    }
};

}  // namespace gorvane
