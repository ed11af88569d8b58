/*
 * Fills a scroll view with one entry per scene and turns a click on an entry into a change of
 * screen. SideMenuScreen::Setup hands out scene indexes, SideCell passes its index on, and
 * SideMenuComponent derives icon, frames and click action from it. A click raises
 * ChangeSceneSideMenuEvent, for which SideMenuScreen opens the target, and then CloseScreenEvent,
 * on which it closes itself. The index is the shared key: it selects the name, the ScreenData and
 * the icon alike.
 */
#include "UI/MonsterSideMenu/SideMenu.h"

#include <exception>

#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "UI/MonsterOverview/MonsterScreenEvents.h"
#include "UI/MonsterSideMenu/ScrollCellLook.h"
#include "core/UI/IUIService.h"

namespace gorvane {

namespace {

// The position is the scene index, so this order has to agree with SideMenuScenes and with the
// _sceneDatas lists.
constexpr std::array<std::string_view, SideMenuSceneCount> kNames{
    "Overview", "EditDna", "InventoryHolder", "Wardrobe", "Skills"};

// An index out of range gives null, which both screen checks below answer with false.
std::shared_ptr<ScreenData> At(const std::vector<std::shared_ptr<ScreenData>>& screens, int index) {
    return index >= 0 && index < static_cast<int>(screens.size())
               ? screens[static_cast<std::size_t>(index)]
               : nullptr;
}

// A free function that owns its ScreenData, so the open can go on while the menu that started it
// closes.
tasks::Task<void> OpenSideMenuTarget(std::shared_ptr<ScreenData> screen) {
    std::shared_ptr<IUIService> ui = services::GetService<IUIService>();
    if (!ui)
        co_return;
    try {
        tasks::Task<std::shared_ptr<IUIScreen>> open =
            ui->OpenScreenAsync(ScreenSpec{screen, true, false}, true, LoadingType::Splash, false);
        co_await open;
    } catch (const std::exception& e) {
        // Started with Forget, so no caller is there to receive the exception; it is logged here
        // instead.
        log::Error("SideMenuScreen: the screen could not be opened: {}", e.what());
    }
}

}  // namespace

std::string_view SideMenuSceneName(int index) {
    return index >= 0 && index < SideMenuSceneCount ? kNames[static_cast<std::size_t>(index)]
                                                    : std::string_view{};
}

// Tells whether the scene is loaded at this moment, while IsScreenRegistered only asks whether the
// engine knows it. Both answer false for a null screen, an empty scene name or no running engine.
bool IsScreenLoaded(const std::shared_ptr<ScreenData>& screen) {
    engine::Engine* engine = engine::Engine::Current();
    if (!screen || screen->SceneName().empty() || !engine)
        return false;
    return engine->scenes().GetSceneByName(screen->SceneName()) != nullptr;
}

bool IsScreenRegistered(const std::shared_ptr<ScreenData>& screen) {
    engine::Engine* engine = engine::Engine::Current();
    return screen && !screen->SceneName().empty() && engine &&
           engine->scenes().IsRegistered(screen->SceneName());
}

// ---- entry ---------------------------------------------------------------------------------

std::shared_ptr<ScreenData> SideMenuComponent::CurrentScreenData() const {
    return At(_sceneDatas, static_cast<int>(sceneToChangeTo));
}

// Runs again whenever the cell receives new content, so each step overwrites what an earlier index
// left behind.
void SideMenuComponent::Setup(int index) {
    sceneToChangeTo = static_cast<SideMenuScenes>(index);
    _eventService = services::EventBus::Current();
    _currentButton = gameObject()->GetComponent<ui::Button>();
    if (_currentButton) {
        // The listener of the previous index is ended first, or one click would be handled twice.
        _clickListener.End();
        const std::string buttonName =
            text::Format(ButtonNameFormat, std::string(SideMenuSceneName(index)));
        std::weak_ptr<SideMenuComponent> weak =
            std::static_pointer_cast<SideMenuComponent>(shared_from_this());
        _clickListener = _currentButton->onClick.AddListener([weak, buttonName] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->ClickChangeSceneHolder(buttonName);
        });
    }
    for (std::size_t i = 0; i < _iconTemplates.size(); ++i)
        if (_iconTemplates[i])
            _iconTemplates[i]->SetActive(static_cast<int>(i) == index);
    // An entry whose screen is not part of this build cannot be clicked either: its open would
    // fail after the close event had already closed the screens behind it.
    if (_currentButton)
        _currentButton->SetInteractable(sceneToChangeTo != SideMenuScenes::Wardrobe &&
                                        IsScreenRegistered(At(_sceneDatas, index)));
    // The entry whose scene is already loaded gets the selected frame, the others the unselected
    // one.
    representsThisScene = IsScreenLoaded(At(_sceneDatas, index));
    if (_selectedFrame)
        _selectedFrame->SetActive(representsThisScene);
    if (_unselectFrame)
        _unselectFrame->SetActive(!representsThisScene);
    if (_audioPlayer)
        _audioPlayer->Setup(UIAudioNames::CommonButtonClick);
}

void SideMenuComponent::ClickChangeSceneHolder(const std::string& buttonName) {
    if (!_eventService)
        return;
    ChangeSceneSideMenuEvent change;
    change.NewScene = CurrentScreenData();
    // The target is announced before the close: CloseScreenEvent makes SideMenuScreen close, and
    // its Dispose removes the listener that opens the target.
    services::Raise(change);
    services::Raise(CloseScreenEvent(ReasonsToEnded::click_button, buttonName));
}

// ---- cell ----------------------------------------------------------------------------------

void SideCell::UpdateContent(const SideMenuData& data) {
    gameObject()->SetName(text::Format(SideMenuComponent::ButtonNameFormat,
                                       std::string(SideMenuSceneName(data.SceneIndex))));
    if (sideMenuComponent)
        sideMenuComponent->Setup(data.SceneIndex);
}

void SideCell::UpdatePosition(float position) {
    currentPosition = position;
    ApplyScrollCellLook(animator, position);
}

// ---- screen --------------------------------------------------------------------------------

void SideMenuScreen::Setup() {
    if (!services::EventBus::Current())
        return;
    UIScreen::Setup();
    _listeners.Listen<ChangeSceneSideMenuEvent>(*this, &SideMenuScreen::HandleChangeScene);
    _listeners.Listen<CloseScreenEvent>(*this, &SideMenuScreen::HandleCloseScreen);
    // The listeners are added before this check, so a menu without a scroll view still reacts to
    // both events.
    if (!scrollView)
        return;
    std::vector<SideMenuData> items;
    for (int i = 0; i < SideMenuSceneCount; ++i)
        items.push_back(SideMenuData{i});
    scrollView->UpdateData(std::move(items));
    // Selecting comes after UpdateData, which supplies the cells. If several scenes are loaded,
    // the last call is for the highest index.
    for (int i = 0; i < SideMenuSceneCount; ++i)
        if (IsScreenLoaded(At(_sceneDatas, i)))
            scrollView->SelectCell(i);
}

void SideMenuScreen::HandleChangeScene(const ChangeSceneSideMenuEvent& e) {
    OpenSideMenuTarget(e.NewScene).Forget();
}

// The event's reason and button are ignored, so a CloseScreenEvent raised elsewhere closes the
// menu too.
void SideMenuScreen::HandleCloseScreen(const CloseScreenEvent&) {
    CloseSelf();
}

void SideMenuScreen::Dispose() {
    UIScreen::Dispose();
    _listeners.RemoveAll();
}

}  // namespace gorvane
