#pragma once
// The project's sorting layers, back to front: "Default", "BattleLayer1", "BattleLayer2",
// "BattleLayer3". A renderer on a name that is not a layer draws on "Default".
#include <string_view>

namespace gorvane::render2d {

struct SortingLayer {
    // The drawing rank of a layer name (0 for "Default" and for unknown names).
    static int GetLayerValueFromName(std::string_view name);
    static bool IsValid(std::string_view name);
};

}  // namespace gorvane::render2d
