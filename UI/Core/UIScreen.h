#pragma once
// The base of every screen: the root component of a screen's scene. It shows
// or hides the whole screen through its canvas group and input receiver,
// raises the requests the screen manager answers (open, return, close, close
// self) and times the screen for analytics.
#include <memory>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "core/UI/IUIScreen.h"
#include "core/UI/ScreensRecorded.h"

namespace gorvane {

class IAnalyticsService;

class UIScreen : public engine::Component, public IUIScreen {
public:
    // Editor-set: the canvas's input receiver and the group whose alpha shows
    // or hides the screen.
    std::shared_ptr<ui::GraphicRaycaster> _inputReceiver;
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;

    ScreenEvent& OnOpen() final { return _onOpen; }
    ScreenEvent& OnReturn() final { return _onReturn; }
    ScreenEvent& OnClose() final { return _onClose; }
    ScreenEvent& OnCloseSelf() final { return _onCloseSelf; }
    ScreenEvent& OnFinishLoading() { return _onFinishLoading; }
    std::shared_ptr<engine::Scene> Scene() const final;
    bool UseBackKeyToReturn() const final { return _useBackKeyToReturn; }
    void SetUseBackKeyToReturn(bool value) final { _useBackKeyToReturn = value; }

    const std::shared_ptr<ui::GraphicRaycaster>& InputReceiver() const { return _inputReceiver; }
    const std::shared_ptr<ui::CanvasGroup>& CanvasGroup() const { return _canvasGroup; }
    ScreensRecorded ScreenType() const { return _screenType; }

    // Makes the screen interactable.
    void Setup() override;
    void Tick(float deltaTime) override {}
    void Dispose() override {}
    // Hidden: alpha 0, no input. Visible: alpha 1, no input. Interactable:
    // input, alpha 1. Called from another thread it runs on the main thread.
    void SetVisibility(VisibilityState state) override;
    void Open() override;
    void Return() override;
    void Close() override;
    void CloseSelf() override;
    void FinishLoading() override;
    // Ends a set-up that will not finish loading (a refused or unreachable request, a missing
    // service): the screen manager releases the loading overlay and shows `message`, when it is
    // not empty, on the shared error path. The screen stays open, so its way back works.
    void SetupFailed(std::string message = {});
    ScreenEvent& OnSetupFailed() { return _onSetupFailed; }
    // Whether SetupFailed was called, and its message.
    bool HasSetupFailed() const { return _setupFailed; }
    const std::string& SetupFailure() const { return _setupFailure; }

    // Analytics timing, on the engine's game clock as of the frame start.
    // Starts the timer and records the screen's id when analytics is there.
    void InitializeAnalyticsOnScreen(ScreensRecorded id);
    void ResetStartedTimer();
    // Seconds since the timer started; restarts it.
    float GetTimeSpent();
    // Records the screen's end (and restarts the timer) when analytics was
    // set up on the screen.
    void SendScreenEndedToAnalytics(ReasonsToEnded reason, std::string detail);

protected:
    // This screen as the handlers of its events receive it.
    std::shared_ptr<IUIScreen> Self();
    void Raise(const ScreenEvent& event);

private:
    void ApplyVisibility(VisibilityState state);
    static float Now();

    ScreenEvent _onOpen;
    ScreenEvent _onReturn;
    ScreenEvent _onClose;
    ScreenEvent _onCloseSelf;
    ScreenEvent _onFinishLoading;
    ScreenEvent _onSetupFailed;
    std::string _setupFailure;
    bool _setupFailed = false;
    bool _useBackKeyToReturn = false;
    float _startTime = 0;
    ScreensRecorded _screenType = ScreensRecorded::none;
    std::shared_ptr<IAnalyticsService> _analyticsService;
};

}  // namespace gorvane
