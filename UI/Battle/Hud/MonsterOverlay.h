#pragma once
// What every overlay of one battle monster shares (its display, its
// floating numbers, its target selector): where it goes, namely point `index`
// of the local player's (near) or the opponent's (far) spawn-point set that
// the match's battle mode selects, how it is placed and drawn, and how a
// manager ends the overlays it made.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::ui {
class Canvas;
}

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

// Names the overlay's object and puts it at `position` (world) with no rotation.
void PlaceOverlay(engine::GameObject& overlay, std::string name, engine::Vector3 position);

// Draws the overlay's canvas in the world, seen by the main camera.
void ShowOnMainCamera(ui::Canvas& canvas);

// Leaves each overlay's subscriptions (`Dispose`), destroys its object and
// empties the list.
template <class Overlay>
void DestroyOverlays(std::vector<std::shared_ptr<Overlay>>& overlays) {
    for (const auto& overlay : overlays) {
        if (!overlay)
            continue;
        overlay->Dispose();
        if (auto object = overlay->gameObjectPtr())
            engine::GameObject::Destroy(object);
    }
    overlays.clear();
}

}  // namespace gorvane
