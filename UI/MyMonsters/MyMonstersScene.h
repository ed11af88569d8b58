#pragma once
// The my-monsters screen's scene: root "MyMonsterScreen" with "BackButton", "TopBar/HomeButton",
// the picker "Picker" (cards "Picker/Cards/Card<0-19>", each a toggle with "Name", "Level",
// "Genesis", "Picture" and "InTeam"; "Picker/Loading"; arrows "Picker/Pages/Left" and
// "Picker/Pages/Right" with the label "Picker/Pages/Page"), "SortButton" with its panel
// "SortOptions" (toggles "LevelMaxToMin", "LevelMinToMax", "FirstGenesis", "IncludeAll"), the
// genesis toggles "Filters/<Genesis>" and the detail panel "Detail" ("Name", "Level", "Wins",
// "Losses", "Ratio", "Energy", "Tier", "EditButton", "DefaultButton", "SelectButton"), the
// "TutorialButton" with its hidden panel "TutorialScreen", and the monster camera
// "MonsterCamera" that renders into "MonsterCamera/View".
#include <memory>

#include "Platform/Engine/Scene.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

inline constexpr const char* kMyMonstersScene = "MyMonsters";

class ScreenIntroTextSO;

struct MyMonstersSceneData {
    std::shared_ptr<ScreenData> home, overview;
    // The intro dialogue of the first visit and the dialogue screen that shows it.
    std::shared_ptr<ScreenIntroTextSO> introDialogue;
    std::shared_ptr<ScreenData> introDialogueScreen;
};

void BuildMyMonstersScene(engine::Scene& scene, const MyMonstersSceneData& data);

}  // namespace gorvane
