#pragma once
// The skills screen's scene: root "SpecialAttacksScreen" with "TopBar/BackButton" and
// "TopBar/HomeButton", the slots "Slots/Slot<1-3>" (each with "Icon", "Lock", "Level", "Cost"
// and "Frame"), the genesis toggles "Filters/<Genesis>", the cards "Cards/Card_<ability id>"
// (each with "Name", "Icon", "EquipButton", "Frame", "Cost"; a card is dragged by its root), the
// texts "Texts/Title" and "Texts/Description", "SelectButton" and the monster's spawn points.
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kSkillsScene = "Skills";

struct SkillsSceneData {
    std::shared_ptr<ScreenData> home, sideMenu, carousel;
};

void BuildSkillsScene(engine::Scene& scene, const SkillsSceneData& data);

}  // namespace gorvane
