#pragma once
// The one screen manager of the client, registered as IUIService. It opens
// each screen as a scene of its own (optionally behind the loading overlay),
// keeps the history of opened screens, makes the newest one active and passes
// frames to the active screen only. Screens leave by raising their return,
// close and close-self events.
#include <memory>
#include <optional>
#include <vector>

#include "core/Core/SceneSystem.h"
#include "core/UI/ILoadingService.h"
#include "core/UI/IUIService.h"

namespace gorvane {

class UISystem : public SceneSystem, public IUIService {
public:
    // The loading overlay's screen (scene data).
    std::shared_ptr<ScreenData> _loadingScreenData;

    ScreenChangedEvent& OnScreenChanged() override { return _onScreenChanged; }
    int HistorySize() const override { return static_cast<int>(_history.size()); }
    std::shared_ptr<IUIScreen> ActiveScreen() const override { return _activeScreen.Screen; }
    const std::vector<ScreenActivation>& History() const override { return _history; }

    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        ScreenSpec screenSpec, bool showLoadingScreen, LoadingType loadingType,
        std::optional<bool> doubleScene = std::nullopt) override;
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        std::shared_ptr<ScreenData> screenData, bool showLoadingScreen, LoadingType loadingType,
        std::optional<bool> doubleScene = std::nullopt) override;
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAdditiveAsync(
        std::shared_ptr<ScreenData> screenData) override;
    void CloseActiveScreen() override;
    void CloseAllScreens() override;

    void Setup() override;
    void Tick(float deltaTime) override;
    void Dispose() override {}

    // The overlay as last read from the locator (may be none).
    const std::shared_ptr<ILoadingService>& LoadingService() const { return _loadingService; }

private:
    tasks::Task<std::shared_ptr<IUIScreen>> OpenOneAsync(ScreenSpec screenSpec);
    void SetupScreen(const ScreenSpec& screenSpec, const std::shared_ptr<IUIScreen>& screen);
    void HandleReturn(const std::shared_ptr<IUIScreen>& screen);
    void HandleClose(const std::shared_ptr<IUIScreen>& screen);
    void HandleCloseSelf(const std::shared_ptr<IUIScreen>& screen);
    void HandleSetupFailed(const std::shared_ptr<IUIScreen>& screen);
    // Lets the loading overlay leave (when one is up) although no screen finished loading.
    void ReleaseOverlay();
    // True when `spec` would open a second copy of the active screen or of one still opening.
    bool IsRepeatedOpen(const ScreenSpec& spec) const;
    void Refresh();
    void DisposeScreen(const std::shared_ptr<IUIScreen>& screen);
    bool IsActive(const std::shared_ptr<IUIScreen>& screen) const;
    void RemoveFirstEntryOf(const std::shared_ptr<IUIScreen>& screen);
    void WatchScreen(const std::shared_ptr<IUIScreen>& screen);
    void UnwatchScreen(const std::shared_ptr<IUIScreen>& screen);

    // The handlers this manager added to one screen's events.
    struct ScreenHandlers {
        std::shared_ptr<IUIScreen> screen;
        std::vector<services::Subscription> handlers;
    };

    ScreenChangedEvent _onScreenChanged;
    std::vector<ScreenActivation> _history;
    std::shared_ptr<ILoadingService> _loadingService;
    ScreenActivation _activeScreen;
    std::vector<ScreenHandlers> _subscriptions;
    // A screen dimmed (shown, no input) by the open of another, which gives it its input back
    // when it leaves: a popover over a screen that is not the newest one.
    struct Dimmed {
        std::weak_ptr<IUIScreen> opened;
        std::weak_ptr<IUIScreen> below;
    };
    std::vector<Dimmed> _dimmed;
    void RestoreDimmedBy(const std::shared_ptr<IUIScreen>& screen);
    static bool IsInteractableNow(const std::shared_ptr<IUIScreen>& screen);
    // The screens whose opens are under way.
    std::vector<std::shared_ptr<ScreenData>> _opening;
};

// A screen as text for log lines: "ObjectName (TypeName)".
std::string ScreenText(const std::shared_ptr<IUIScreen>& screen);

}  // namespace gorvane
