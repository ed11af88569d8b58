#pragma once
// The monster overview's scene: root "MonsterOverviewScreen" with "TopBar/BackButton" and
// "TopBar/HomeButton", the arrows "LeftArrow" and "RightArrow", the information panel "Info"
// ("Name", "NewName", "Level", "NextLevel", "XpToNextLevel", "XpCaption", "FastTrack", "XpBar",
// "Wins", "Stamina", "StaminaBar", "Favorite", "Genesis", "Tier", "Abilities/Slot<i>" with "Icon"
// and "Unlock", "SpecialAttackButton", "EditNameButton"), the rename popup "RenamePopup"
// ("NameInput", "Tags", "ConfirmButton", "CloseButton"), the bottom bar "BottomBar"
// ("Level", "NextLevel", "FastTrackBar", "UpgradeLevelButton", "RechargeStaminaButton") and the
// monster's spawn points.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kMonsterOverviewScene = "MonsterOverview";

struct MonsterOverviewSceneData {
    std::shared_ptr<ScreenData> home, sideMenu, carousel;
};

void BuildMonsterOverviewScene(engine::Scene& scene, const MonsterOverviewSceneData& data);

}  // namespace gorvane
