/*
 * Builds a greeting screen from its canvas, input and title parts, and has it raise
 * FinishedLoadingEvent as soon as it opens, since it loads nothing.
 */
#include "app/Screens/WelcomeScreen.h"

#include "Platform/Services/EventBus.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane::app {

void WelcomeScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void BuildWelcomeScene(engine::Scene&) {
    auto root = engine::GameObject::Create("WelcomeScreen");
    root->AddComponent<ui::Canvas>();
    auto group = root->AddComponent<ui::CanvasGroup>();
    auto receiver = root->AddComponent<ui::GraphicRaycaster>();
    auto screen = root->AddComponent<WelcomeScreen>();
    // These two fields come from UIScreen and are wired here by hand, before the screen is opened.
    screen->_canvasGroup = group;
    screen->_inputReceiver = receiver;
    screen->_title = engine::GameObject::Create("Title", root.get())->AddComponent<ui::Label>();
    screen->_title->SetText("Welcome to Gorvane");
    screen->_title->SetAlignment(ui::TextAlignment::Center);
}

}  // namespace gorvane::app
