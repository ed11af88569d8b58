/*
 * Gives screens their shared behaviour: visibility, life-cycle events and screen-time analytics.
 * Open, Return, Close and the other notifications all go through Raise, which passes the screen
 * itself to the event's handlers. Visibility is applied on the main thread, through the canvas
 * group's alpha and the input receiver. Timing starts with InitializeAnalyticsOnScreen, and until
 * that has found a service nothing is recorded.
 */
#include "UI/Core/UIScreen.h"

#include "Backend/Services/IAnalyticsService.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "UI/Core/UISystem.h"

namespace gorvane {

// Null while the component has no game object.
std::shared_ptr<engine::Scene> UIScreen::Scene() const {
    const engine::GameObject* object = gameObject();
    return object ? object->scenePtr() : nullptr;
}

std::shared_ptr<IUIScreen> UIScreen::Self() {
    return std::dynamic_pointer_cast<IUIScreen>(shared_from_this());
}

void UIScreen::Raise(const ScreenEvent& event) {
    // The handlers may dispose the screen and unload its scene; `self` keeps
    // it alive until the raise returns.
    std::shared_ptr<IUIScreen> self = Self();
    event.Invoke(self);
}

void UIScreen::Setup() {
    SetVisibility(VisibilityState::Interactable);
}

void UIScreen::SetVisibility(VisibilityState state) {
    tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
    if (main && !main.IsMainThread()) {
        // The posted call holds the screen weakly, so a screen freed before it runs is skipped.
        std::weak_ptr<engine::Object> weak = weak_from_this();
        main.Post([weak, state] {
            if (auto self = std::dynamic_pointer_cast<UIScreen>(weak.lock()))
                self->ApplyVisibility(state);
        });
        return;
    }
    ApplyVisibility(state);
}

// Both parts are checked before either is changed, so a screen missing one is not left half
// switched. Values outside the three states are ignored.
void UIScreen::ApplyVisibility(VisibilityState state) {
    if (state != VisibilityState::Hidden && state != VisibilityState::Visible &&
        state != VisibilityState::Interactable)
        return;
    if (!_canvasGroup || !_inputReceiver) {
        log::Error("Screen '{}' cannot change its visibility: its {} is not set",
                   ScreenText(Self()), _canvasGroup ? "input receiver" : "canvas group");
        return;
    }
    switch (state) {
        case VisibilityState::Hidden:
            _canvasGroup->SetAlpha(0);
            _inputReceiver->SetEnabled(false);
            break;
        // Shown but not taking input; only Interactable enables the receiver.
        case VisibilityState::Visible:
            _canvasGroup->SetAlpha(1);
            _inputReceiver->SetEnabled(false);
            break;
        case VisibilityState::Interactable:
            _inputReceiver->SetEnabled(true);
            _canvasGroup->SetAlpha(1);
            break;
    }
}

void UIScreen::Open() {
    Raise(_onOpen);
}
void UIScreen::Return() {
    Raise(_onReturn);
}
void UIScreen::Close() {
    Raise(_onClose);
}
void UIScreen::CloseSelf() {
    Raise(_onCloseSelf);
}
void UIScreen::FinishLoading() {
    Raise(_onFinishLoading);
}
void UIScreen::SetupFailed(std::string message) {
    // The message and flag are stored before the raise, so handlers can already read them.
    _setupFailure = std::move(message);
    _setupFailed = true;
    Raise(_onSetupFailed);
}

float UIScreen::Now() {
    return static_cast<float>(engine::CurrentTime().time);
}

void UIScreen::InitializeAnalyticsOnScreen(ScreensRecorded id) {
    auto analytics = services::GetService<IAnalyticsService>();
    if (!analytics)
        return;
    _analyticsService = std::move(analytics);
    _screenType = id;
    _startTime = Now();
}

void UIScreen::ResetStartedTimer() {
    _startTime = Now();
}

// Each call also restarts the timer. Started at 10, calls at 25 and 40 return 15 and 15, not 15
// and 30.
float UIScreen::GetTimeSpent() {
    const float now = Now();
    const float spent = now - _startTime;
    _startTime = now;
    return spent;
}

void UIScreen::SendScreenEndedToAnalytics(ReasonsToEnded reason, std::string detail) {
    // Returning here leaves the timer untouched, because GetTimeSpent has not been called yet.
    if (_screenType == ScreensRecorded::none || !_analyticsService)
        return;
    const float elapsed = GetTimeSpent();
    _analyticsService->RecordScreenEnded(_screenType, reason, elapsed, std::move(detail));
}

}  // namespace gorvane
