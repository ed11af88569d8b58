/*
 * Ranks sorting layers by their position in a fixed table.
 */
#include "Platform/Render2D/SortingLayer.h"

#include <array>

namespace gorvane::render2d {

namespace {
// The order is the drawing rank, so inserting a name shifts those after it.
constexpr std::array<std::string_view, 4> kLayers{"Default", "BattleLayer1", "BattleLayer2",
                                                  "BattleLayer3"};
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    for (std::size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i] == name)
            return static_cast<int>(i);
    // Same rank as "Default"; only IsValid tells the two apart.
    return 0;
}

bool SortingLayer::IsValid(std::string_view name) {
    for (auto layer : kLayers)
        if (layer == name)
            return true;
    return false;
}

}  // namespace gorvane::render2d
