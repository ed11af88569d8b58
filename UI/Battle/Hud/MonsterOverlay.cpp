/*
 * Finds the place for an overlay of one monster and readies it for the scene. The match's battle
 * mode picks a spawn-point set from the near or far list, and the monster's index picks the point
 * in it.
 */
#include "UI/Battle/Hud/MonsterOverlay.h"

#include "Backend/Services/IMatchService.h"
#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/UI/Canvas.h"
#include "Rendering/MainCamera.h"

namespace gorvane {

int CurrentBattleMode() {
    auto match = services::GetService<IMatchService>();
    return match ? match->FetchBattleMode() : 0;
}

engine::Vector3 SpawnAnchor(const SpawnPointSets& nearSets, const SpawnPointSets& farSets,
                            bool belongsToLocalPlayer, int index, std::string_view owner) {
    const int mode = CurrentBattleMode();
    const auto& sets = belongsToLocalPlayer ? nearSets : farSets;
    // Both indexes are checked for sign before the cast to an unsigned type, and null sets and
    // points are refused. Mode 1 with only one set therefore ends in the warning and the origin.
    if (mode >= 0 && static_cast<std::size_t>(mode) < sets.size() && sets[mode] && index >= 0 &&
        static_cast<std::size_t>(index) < sets[mode]->Points.size() && sets[mode]->Points[index])
        return sets[mode]->Points[index]->transform().position();
    log::Warning("{}: no anchor for monster index {} in battle mode {}", owner, index, mode);
    return {};
}

void PlaceOverlay(engine::GameObject& overlay, std::string name, engine::Vector3 position) {
    overlay.SetName(std::move(name));
    overlay.transform().SetPosition(position);
    overlay.transform().localEulerAngles = {};
}

void ShowOnMainCamera(ui::Canvas& canvas) {
    // World space is set even when there is no main camera yet.
    canvas.SetRenderMode(ui::RenderMode::WorldSpace);
    if (auto camera = MainCamera::Instance())
        camera->SetupCanvas(std::static_pointer_cast<ui::Canvas>(canvas.shared_from_this()));
}

}  // namespace gorvane
