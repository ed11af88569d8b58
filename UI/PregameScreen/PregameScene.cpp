/*
 * Builds the object tree of the pregame screen in code and wires the parts into the screen's
 * fields. The screen root comes first because the panels, labels and the roster loader hang from
 * it; the content labels, the home screen and the music are then taken over from the scene data.
 * Nothing is started here: the work begins when the screen's own Setup runs.
 */
#include "UI/PregameScreen/PregameScene.h"
#include "UI/Core/ScreenSceneParts.h"

#include "Gameplay/MonsterPersistence/MonsterPersistence.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Slider.h"
#include "UI/PregameScreen/PregameLoadMonsters.h"
#include "UI/PregameScreen/PregameScreen.h"
#include "UI/PregameScreen/TipsContainer.h"

namespace gorvane {

namespace {

using engine::GameObject;

// Labels are no raycast targets, so a caption lying over a button does not catch the click meant
// for the button's image.
std::shared_ptr<ui::Label> AddLabel(GameObject& parent, const char* name, std::string text = {}) {
    auto label = GameObject::Create(name, &parent)->AddComponent<ui::Label>();
    label->SetText(std::move(text));
    label->SetRaycastTarget(false);
    return label;
}

// The image sits on the button's own object and serves as its target graphic; the caption is a
// child label.
std::shared_ptr<ui::Button> AddButton(GameObject& parent, const char* name, const char* caption) {
    auto object = GameObject::Create(name, &parent);
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(object->AddComponent<ui::Image>());
    AddLabel(*object, "Label", caption)->SetAlignment(ui::TextAlignment::Center);
    return button;
}

}  // namespace

void BuildPregameScene(engine::Scene&, const PregameSceneData& data) {
    auto screen = scene_parts::AddScreenRoot<PregameScreen>("PregameScreen");
    std::shared_ptr<GameObject> root = screen->gameObjectPtr();
    GameObject::Create("Background", root.get())->AddComponent<ui::Image>();

    auto tipsObject = GameObject::Create("TipsContainer", root.get());
    auto tips = tipsObject->AddComponent<TipsContainer>();
    tips->_tipTitle = AddLabel(*tipsObject, "Title", "Did you know?");
    tips->_tipDescription = AddLabel(*tipsObject, "Description");
    tips->_nextTipButton = AddButton(*tipsObject, "NextTipButton", "Next tip");
    screen->_tipsContainer = tips;

    screen->_loadingInfoText = AddLabel(*root, "LoadingInfoText");
    screen->_loadingInfoText->SetAlignment(ui::TextAlignment::Center);
    screen->_loadingBarContainer = GameObject::Create("LoadingBarContainer", root.get());
    auto bar = GameObject::Create("LoadingBar", screen->_loadingBarContainer.get());
    screen->_loadingBar = bar->AddComponent<ui::Slider>();
    // The range matches the whole percents that RefreshBar passes, 0 to 100, so no scaling is
    // needed there.
    screen->_loadingBar->SetMinValue(0);
    screen->_loadingBar->SetMaxValue(100);
    screen->_loadingBar->SetValueWithoutNotify(0);
    screen->_loadingBar->SetInteractable(false);
    screen->_loadingText = AddLabel(*screen->_loadingBarContainer, "LoadingText", "Loading 0%");

    screen->_homeButton = AddButton(*root, "HomeButton", "Home");
    // Hidden until FinishPregame activates it, so the player cannot leave before the roster is
    // loaded.
    screen->_homeButton->gameObject()->SetActive(false);

    // The loader points back to the screen weakly while the screen owns it, which avoids an
    // ownership cycle.
    auto loadMonsters = root->AddComponent<PregameLoadMonsters>();
    loadMonsters->_pregameScreen = screen;
    screen->_loadMonsters = loadMonsters;

    // Created without a parent, so it is not part of the screen's object tree.
    screen->_monsterPersistence =
        GameObject::Create("MonsterPersistence")->AddComponent<MonsterPersistence>();

    for (const auto& label : data.downloadLabels)
        screen->_downloadLabels.emplace_back(label);
    screen->_homeScreenData = data.homeScreenData;
    screen->_backgroundAudioData = data.backgroundAudioData;
}

}  // namespace gorvane
