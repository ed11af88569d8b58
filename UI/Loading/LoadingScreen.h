#pragma once
// The loading overlay: a screen of its own, opened additively by the screen
// manager whenever a screen opens with the overlay and none exists. While it
// exists it is the ILoadingService. When a screen reports that it has
// finished loading, it checks the realtime socket (when a session exists),
// fades out, closes itself and unregisters.
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Slider.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/UI/ILoadingService.h"

namespace gorvane {

class LoadingScreen : public UIScreen, public ILoadingService {
public:
    // Seconds of the black fade-in.
    static constexpr float BlackFadeIn = 0.25f;
    // Seconds before the fade-out starts (and before a reconnection's).
    static constexpr float FadeInvokeTime = 0.5f;
    static constexpr float ReconnectFadeInvokeTime = 3.5f;
    // Seconds of the fade-out.
    static constexpr float FadeDuration = 0.5f;
    // Canvas sorting order of the camera-bound styles.
    static constexpr int SortingOrderOverlay = 105;
    static constexpr int SortingOrderWorldCamera = 100;

    // Scene data: the root canvas, the five styles (each switched on or off
    // as a whole) and a progress bar.
    std::shared_ptr<ui::Canvas> _rootCanvas;
    std::shared_ptr<engine::GameObject> _splashContainer;
    std::shared_ptr<engine::GameObject> _matchMakingContainer;
    std::shared_ptr<engine::GameObject> _battleContainer;
    std::shared_ptr<engine::GameObject> _blackFadeInContainer;
    std::shared_ptr<engine::GameObject> _reconnectBattleContainer;
    std::shared_ptr<ui::Slider> _progressBar;

    bool IsLoading() const override { return _isLoading; }
    void SetLoading(LoadingType type) override;
    void SetLoadingOperation(std::shared_ptr<engine::AsyncOperation> operation) override;

    // Registers as ILoadingService and listens for FinishedLoadingEvent;
    // leaves the visibility as the scene has it.
    void Setup() override;
    // Fades out and closes itself (raises no close request).
    void Close() override;
    // Unregisters and removes its listeners; harmless twice.
    void Dispose() override;

    LoadingType CurrentLoadingType() const { return _currentLoadingType; }
    const std::shared_ptr<engine::AsyncOperation>& LoadingOperation() const {
        return _loadingOperation;
    }

private:
    void HandleFinishedLoading(const FinishedLoadingEvent& event);
    tasks::Task<void> FinishAsync(bool needSession);
    void ShowOnly(const std::shared_ptr<engine::GameObject>& container);
    void BindToMainCamera();
    void SetSortingOrder(int order);
    void OnFadeOutComplete();
    void OnBlackFadeInComplete();

    services::ListenerSet _listeners;
    bool _isLoading = false;
    LoadingType _currentLoadingType = LoadingType::Default;
    std::shared_ptr<engine::AsyncOperation> _loadingOperation;
    // A finish sequence is under way: later finish events join it.
    bool _finishing = false;
};

}  // namespace gorvane
