#pragma once
// The battle screen's scene: the HUD canvas with the command bar, the
// connection buttons, the opponent-disconnected popup and the target
// selection. `battleResult` (may be none) is the result screen to open at
// the end of the match.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kBattleScene = "Battle";

void BuildBattleScene(engine::Scene& scene, std::shared_ptr<ScreenData> battleResult,
                      std::shared_ptr<ScreenData> battleLobby = nullptr);

}  // namespace gorvane
