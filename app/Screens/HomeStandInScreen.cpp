#include "app/Screens/HomeStandInScreen.h"
#include "UI/Core/ScreenSceneParts.h"

#include "Platform/Services/EventBus.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane::app {

void HomeStandInScreen::Open() {
    UIScreen::Open();
    services::Raise(FinishedLoadingEvent(true));
}

void BuildHomeStandInScene(engine::Scene&) {
    auto screen = scene_parts::AddScreenRoot<HomeStandInScreen>("HomeScreen");
    std::shared_ptr<engine::GameObject> root = screen->gameObjectPtr();
    screen->_title = engine::GameObject::Create("Title", root.get())->AddComponent<ui::Label>();
    screen->_title->SetText("Home");
    screen->_title->SetAlignment(ui::TextAlignment::Center);
}

}  // namespace gorvane::app
