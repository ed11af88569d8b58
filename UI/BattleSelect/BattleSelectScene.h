#pragma once
// The scene of the battle-mode picker. Root "BattleSelectScreen" with the mode toggles
// "Modes/OneVsOne", "Modes/TwoVsTwo", "Modes/ThreeVsThree", the chosen mode's "Picture",
// "Title" and "Description", "ConfirmButton" (label "Label"), "BackButton" and "HomeButton".
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kBattleSelectScene = "BattleSelect";

struct BattleSelectSceneData {
    std::shared_ptr<ScreenData> battle, battleLobby, buildTeam, home, loading;
};

void BuildBattleSelectScene(engine::Scene& scene, const BattleSelectSceneData& data);

}  // namespace gorvane
