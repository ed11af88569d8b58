/*
 * Builds the loading overlay's objects and hands each to the fields of the LoadingScreen on the
 * root. The styles hang side by side under that root and all start inactive, so nothing of them
 * shows until LoadingScreen::SetLoading picks one. The battle style also gets a battle loading
 * part, which writes into that container's own message label.
 */
#include "UI/Loading/LoadingScene.h"
#include "UI/Core/ScreenSceneParts.h"

#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"
#include "UI/Loading/BattleLoading.h"
#include "UI/Loading/LoadingScreen.h"

namespace gorvane {

namespace {

// Makes one text style, switched off. The child's name "Message" matters: BuildLoadingScene looks
// the battle label up by it.
std::shared_ptr<engine::GameObject> Container(engine::GameObject& root, const char* name,
                                              const char* text) {
    auto container = engine::GameObject::Create(name, &root);
    auto label = engine::GameObject::Create("Message", container.get())->AddComponent<ui::Label>();
    label->SetText(text);
    label->SetAlignment(ui::TextAlignment::Center);
    container->SetActive(false);
    return container;
}

}  // namespace

void BuildLoadingScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<LoadingScreen>("LoadingScreen");
    std::shared_ptr<engine::GameObject> root = screen->gameObjectPtr();
    screen->_rootCanvas = root->GetComponent<ui::Canvas>();

    screen->_splashContainer = Container(*root, "Splash", "Loading...");
    screen->_matchMakingContainer = Container(*root, "MatchMaking", "Searching for an opponent...");
    screen->_battleContainer = Container(*root, "Battle", "Preparing the battle...");
    // The pre-battle screen; the container's line shows the loader's progress.
    MakeBattleLoading(*screen->_battleContainer)->_loadingBattleText =
        screen->_battleContainer->Child("Message")->GetComponent<ui::Label>();
    // This style has no message, just a black image that the canvas group's alpha fades in.
    screen->_blackFadeInContainer = engine::GameObject::Create("BlackFadeIn", root.get());
    auto black = screen->_blackFadeInContainer->AddComponent<ui::Image>();
    black->SetColor(engine::Color::Black());
    screen->_blackFadeInContainer->SetActive(false);
    screen->_reconnectBattleContainer =
        Container(*root, "ReconnectBattle", "Reconnecting to the match...");

    // The bar is a child of the root rather than of a style, so switching styles leaves it alone.
    auto bar = engine::GameObject::Create("ProgressBar", root.get());
    screen->_progressBar = bar->AddComponent<ui::Slider>();
    screen->_progressBar->SetInteractable(false);
}

}  // namespace gorvane
