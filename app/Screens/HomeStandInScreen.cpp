#include "app/Screens/HomeStandInScreen.h"

#include "Platform/Services/EventBus.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane::app {

void HomeStandInScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void BuildHomeStandInScene(engine::Scene&) {
    auto root = engine::GameObject::Create("HomeScreen");
    root->AddComponent<ui::Canvas>();
    auto group = root->AddComponent<ui::CanvasGroup>();
    auto receiver = root->AddComponent<ui::GraphicRaycaster>();
    auto screen = root->AddComponent<HomeStandInScreen>();
    screen->_canvasGroup = group;
    screen->_inputReceiver = receiver;
    screen->_title = engine::GameObject::Create("Title", root.get())->AddComponent<ui::Label>();
    screen->_title->SetText("Home");
    screen->_title->SetAlignment(ui::TextAlignment::Center);
}

}  // namespace gorvane::app
