/*
 * Builds the object tree of the battle-mode picker in code and hands its widgets to a
 * BattleSelectScreen component through that component's public fields. The root comes first
 * because everything else is parented under it. No listeners are attached here: the screen does
 * that in its own Setup, which skips fields that are still null, so the widgets have to be
 * assigned before Setup runs.
 */
#include "UI/BattleSelect/BattleSelectScene.h"

#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Toggle.h"
#include "UI/BattleSelect/BattleSelectScreen.h"
#include "UI/Core/ScreenSceneParts.h"

namespace gorvane {

void BuildBattleSelectScene(engine::Scene&, const BattleSelectSceneData& data) {
    using engine::GameObject;
    auto screen = scene_parts::AddScreenRoot<BattleSelectScreen>("BattleSelectScreen");
    GameObject& root = *screen->gameObject();
    GameObject::Create("Background", &root)->AddComponent<ui::Image>();

    auto modes = GameObject::Create("Modes", &root);
    auto group = modes->AddComponent<ui::ToggleGroup>();
    // The chosen toggle may be switched off again, leaving no mode on; the confirm handler then
    // only makes its button clickable again.
    group->SetAllowSwitchOff(true);
    const auto toggle = [&](const char* name, const char* caption) {
        auto object = scene_parts::Child(*modes, name);
        auto t = object->AddComponent<ui::Toggle>();
        t->SetTargetGraphic(object->GetComponent<ui::Image>());
        scene_parts::AddLabel(*object, "Label", caption);
        t->SetGroup(group);
        return t;
    };
    screen->_battleModeOneToggle = toggle("OneVsOne", "1V1");
    screen->_battleModeTwoToggle = toggle("TwoVsTwo", "2V2");
    screen->_battleModeThreeToggle = toggle("ThreeVsThree", "3V3");

    screen->_selectedModeImage = scene_parts::Child(root, "Picture")->GetComponent<ui::Image>();
    screen->_selectedModeText = scene_parts::AddLabel(root, "Title");
    screen->_selectedModeDescriptionText = scene_parts::AddLabel(root, "Description");
    screen->_confirmButton = scene_parts::AddButton(root, "ConfirmButton", "SELECT TEAM");
    // Kept apart from the button because ShowMode rewrites this caption for each mode.
    screen->_confirmButtonText =
        screen->_confirmButton->gameObject()->GetComponentInChildren<ui::Label>();
    screen->_backButton = scene_parts::AddButton(root, "BackButton", "Back");
    screen->_homeButton = scene_parts::AddButton(root, "HomeButton", "Home");

    // The screen copes with a null entry here: without the loading data it searches with no
    // overlay, and for the others it shows a popover instead of opening.
    screen->_battleScreenData = data.battle;
    screen->_battleLobbyScreenData = data.battleLobby;
    screen->_buildTeamScreenData = data.buildTeam;
    screen->_homeScreenData = data.home;
    screen->_loadingScreenData = data.loading;
}

}  // namespace gorvane
