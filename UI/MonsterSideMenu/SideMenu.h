#pragma once
// The side menu that travels with the monster screens: five entries in a snapping list, the
// entry of the open screen selected and framed. A click on an entry opens that entry's screen
// behind the Splash overlay and then closes the whole monster-screen group (the side menu
// included) with CloseScreenEvent.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Carousel.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"
#include "UI/MonsterSideMenu/SnappingListView.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

struct CloseScreenEvent;

// The entries, in list order.
enum class SideMenuScenes : std::int32_t {
    Overview = 0,
    EditDna = 1,
    InventoryHolder = 2,
    Wardrobe = 3,
    Skills = 4,
};
inline constexpr int SideMenuSceneCount = 5;
// "Overview", "EditDna", ... ("" outside the entries).
std::string_view SideMenuSceneName(int index);
// True when some loaded scene has the descriptor's scene name.
bool IsScreenLoaded(const std::shared_ptr<ScreenData>& screen);
// True when the descriptor's scene is registered (the screen is part of this build).
bool IsScreenRegistered(const std::shared_ptr<ScreenData>& screen);

// Asks the side menu to open a screen.
struct ChangeSceneSideMenuEvent {
    std::shared_ptr<ScreenData> NewScene;
};

struct SideMenuData {
    std::int32_t SceneIndex = 0;
};

struct SideContext {
    int SelectedIndex = -1;
};

// The entry on a cell's button.
class SideMenuComponent : public engine::Component {
public:
    static constexpr std::string_view ButtonNameFormat = "SideMenu_{0}";

    // Editor data: the screens by entry, one icon object per entry, the two frames.
    std::vector<std::shared_ptr<ScreenData>> _sceneDatas;
    std::vector<std::shared_ptr<engine::GameObject>> _iconTemplates;
    std::shared_ptr<engine::GameObject> _selectedFrame, _unselectFrame;
    std::shared_ptr<ButtonAudioPlayer> _audioPlayer;

    SideMenuScenes sceneToChangeTo = SideMenuScenes::Overview;
    bool representsThisScene = false;

    std::shared_ptr<ScreenData> CurrentScreenData() const;
    // Shows entry `index` and wires its button (again on every refresh of the list).
    void Setup(int index);
    // Without the event bus nothing; else ChangeSceneSideMenuEvent, then CloseScreenEvent
    // {click_button, buttonName}.
    void ClickChangeSceneHolder(const std::string& buttonName);

private:
    std::shared_ptr<ui::Button> _currentButton;
    services::Subscription _clickListener;
    services::EventBus* _eventService = nullptr;
};

class SideCell : public ui::ListCell<SideMenuData, SideContext> {
public:
    // Editor data.
    std::shared_ptr<render2d::Animator> animator;
    std::shared_ptr<SideMenuComponent> sideMenuComponent;
    float currentPosition = 0;

    void UpdateContent(const SideMenuData& data) override;
    void UpdatePosition(float position) override;

protected:
    void OnEnable() override { UpdatePosition(currentPosition); }
};

class ScrollView : public SnappingListView<SideMenuData, SideContext> {
public:
    const engine::Prefab& CellTemplate() const { return cellTemplate; }
};

class SideMenuScreen : public UIScreen {
public:
    // Editor data: the screens by entry.
    std::vector<std::shared_ptr<ScreenData>> _sceneDatas;
    std::shared_ptr<ScrollView> scrollView;

    void Setup() override;
    void Dispose() override;

private:
    void HandleChangeScene(const ChangeSceneSideMenuEvent& e);
    void HandleCloseScreen(const CloseScreenEvent& e);

    services::ListenerSet _listeners;
};

}  // namespace gorvane
