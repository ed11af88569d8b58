/*
 * Builds the object tree of the intro dialogue and fills the public fields of IntroDialogueScreen
 * with the parts it made. No click listeners are attached here: IntroDialogueScreen::Setup does
 * that from these fields, so they have to be set before it runs, and it skips a button that is
 * null.
 */
#include "UI/Tutorial/IntroDialogueScene.h"
#include "UI/Core/ScreenSceneParts.h"

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Tutorial/IntroDialogueScreen.h"

namespace gorvane {

namespace {

// Milliseconds between two letters of a page.
constexpr int kLetterInterval = 30;

std::shared_ptr<ui::Button> MakeButton(engine::GameObject& parent, const char* name,
                                       const char* caption) {
    auto object = engine::GameObject::Create(name, &parent);
    auto image = object->AddComponent<ui::Image>();
    auto button = object->AddComponent<ui::Button>();
    button->SetTargetGraphic(image);
    auto label = engine::GameObject::Create("Label", object.get())->AddComponent<ui::Label>();
    label->SetText(caption);
    label->SetAlignment(ui::TextAlignment::Center);
    // The label lies over the button's image; taken out of raycasts, it leaves the taps to the
    // button.
    label->SetRaycastTarget(false);
    return button;
}

}  // namespace

void BuildIntroDialogueScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<IntroDialogueScreen>("IntroDialogueScreen");
    std::shared_ptr<engine::GameObject> root = screen->gameObjectPtr();
    // Used without a null check, so AddScreenRoot has to supply the Canvas.
    root->GetComponent<ui::Canvas>()->SetSortingOrder(50);
    root->AddComponent<ui::PointerShield>();

    auto panel = engine::GameObject::Create("Panel", root.get());
    panel->AddComponent<ui::Image>();

    auto textObject = engine::GameObject::Create("DialogueText", panel.get());
    auto label = textObject->AddComponent<ui::Label>();
    label->SetRaycastTarget(false);
    // Added after the label, because TextEffector looks for a Label on its own object and would
    // add one if it found none.
    auto effector = textObject->AddComponent<TextEffector>();
    // The wait follows each letter, so a page of 100 letters takes about 3 seconds.
    effector->_interval = kLetterInterval;
    effector->_text = label;
    screen->_dialogueText = effector;

    screen->_nextScreenButton = MakeButton(*panel, "NextButton", "Next");
    screen->_previusScreenButton = MakeButton(*panel, "PreviousButton", "Back");
    screen->_skipTutorialButton = MakeButton(*panel, "SkipButton", "Skip");
    // Covers the text: a tap on the page shows it whole.
    screen->_skipTextEffectButton = MakeButton(*panel, "SkipTextEffectButton", "");
}

}  // namespace gorvane
