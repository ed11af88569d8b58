#pragma once
// Where an overlay of one battle monster goes: point `index` of the local
// player's (near) or the opponent's (far) spawn-point set that the match's
// battle mode selects.
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

namespace gorvane {

class SpawnPoints;

using SpawnPointSets = std::vector<std::shared_ptr<SpawnPoints>>;

// The battle mode of the joined match (0 without a match service).
int CurrentBattleMode();

// The world position of that point. A point the scene does not provide is a
// fault of the scene's data: it is logged under `owner` and the overlay goes
// to the origin rather than reading past the sets.
engine::Vector3 SpawnAnchor(const SpawnPointSets& nearSets, const SpawnPointSets& farSets,
                            bool belongsToLocalPlayer, int index, std::string_view owner);

}  // namespace gorvane
