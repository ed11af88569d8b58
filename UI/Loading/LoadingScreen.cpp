/*
 * Runs the loading overlay from the moment a style is chosen until it has faded out. SetLoading
 * switches on one container, binds the canvas and marks the overlay as loading. A
 * FinishedLoadingEvent starts FinishAsync, which may wait for the socket check and then calls
 * Close; the fade's completion closes the screen, clears the loading flag and disposes. Setup has
 * to run first, since it registers the service and the listener that the rest depends on.
 */
#include "UI/Loading/LoadingScreen.h"

#include "Backend/Services/IAuthenticationService.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tween/Tweens.h"
#include "Rendering/MainCamera.h"

namespace gorvane {

// The cast is needed because shared_from_this yields a pointer to a base type, while the registry
// wants an ILoadingService sharing the same ownership.
void LoadingScreen::Setup() {
    services::RegisterService<ILoadingService>(
        std::dynamic_pointer_cast<LoadingScreen>(shared_from_this()));
    _listeners.Listen<FinishedLoadingEvent>(*this, &LoadingScreen::HandleFinishedLoading);
}

void LoadingScreen::SetLoadingOperation(std::shared_ptr<engine::AsyncOperation> operation) {
    _loadingOperation = std::move(operation);
}

// Switches on the given container and switches off the others in one pass. Fields that are null
// are skipped, and a null argument turns every container off.
void LoadingScreen::ShowOnly(const std::shared_ptr<engine::GameObject>& container) {
    for (const auto* each : {&_splashContainer, &_matchMakingContainer, &_battleContainer,
                             &_blackFadeInContainer, &_reconnectBattleContainer})
        if (*each)
            (*each)->SetActive(*each == container);
}

void LoadingScreen::SetSortingOrder(int order) {
    if (_rootCanvas)
        _rootCanvas->SetSortingOrder(order);
}

// Without a main camera the error is logged and the sorting order is still set to 105.
void LoadingScreen::BindToMainCamera() {
    if (auto camera = MainCamera::Instance())
        camera->SetupCanvas(_rootCanvas);
    else
        log::Error("The loading overlay found no main camera to draw with");
    SetSortingOrder(SortingOrderOverlay);
}

// The type is stored before the switch because Close later reads it to choose its delay. Default
// changes no container but still makes the overlay interactable and loading.
void LoadingScreen::SetLoading(LoadingType type) {
    _currentLoadingType = type;
    switch (type) {
        case LoadingType::Default:
            break;
        case LoadingType::Splash:
            ShowOnly(_splashContainer);
            if (_rootCanvas)
                _rootCanvas->SetRenderMode(ui::RenderMode::ScreenSpaceOverlay);
            break;
        case LoadingType::MatchMaking:
            ShowOnly(_matchMakingContainer);
            BindToMainCamera();
            break;
        case LoadingType::Battle:
            ShowOnly(_battleContainer);
            BindToMainCamera();
            break;
        case LoadingType::ReconnectMatch:
            ShowOnly(_reconnectBattleContainer);
            BindToMainCamera();
            break;
        // Returns early instead of reaching the shared ending: visibility and _isLoading are set
        // in OnBlackFadeInComplete, after the 0.25 second fade from alpha 0 to 1.
        case LoadingType::BlackFadeInFadeOut: {
            ShowOnly(_blackFadeInContainer);
            SetSortingOrder(SortingOrderOverlay);
            if (!CanvasGroup()) {
                log::Error("The loading overlay has no canvas group to fade in");
                return;
            }
            CanvasGroup()->SetAlpha(0);
            // The tween holds a weak reference, so a running fade does not keep the overlay alive
            // and its callback does nothing once the overlay is gone.
            std::weak_ptr<engine::Object> weak = weak_from_this();
            tween::Fade(*CanvasGroup(), 1, BlackFadeIn)->OnComplete([weak] {
                if (auto self = std::dynamic_pointer_cast<LoadingScreen>(weak.lock()))
                    self->OnBlackFadeInComplete();
            });
            return;
        }
        default:
            return;
    }
    SetVisibility(VisibilityState::Interactable);
    _isLoading = true;
}

void LoadingScreen::OnBlackFadeInComplete() {
    SetVisibility(VisibilityState::Interactable);
    _isLoading = true;
}

void LoadingScreen::HandleFinishedLoading(const FinishedLoadingEvent& event) {
    // One finish sequence at a time: a finish heard while one runs (a screen
    // and the battle loader both finishing) joins it, so the overlay leaves,
    // disposes and unregisters once.
    if (_finishing)
        return;
    _finishing = true;
    Spawn(FinishAsync(event.NeedSession()));
}

// The socket is checked only with an authentication service, a user session and an event that
// needs one; otherwise the fade-out starts straight away.
tasks::Task<void> LoadingScreen::FinishAsync(bool needSession) {
    auto auth = services::GetService<IAuthenticationService>();
    if (auth && auth->FetchUserSession() && needSession) {
        try {
            co_await auth->CheckSocketStatus();
        } catch (...) {
            // The overlay stays up; a later finish may try again.
            _finishing = false;
            throw;
        }
    }
    Close();
}

// The overlay leaves after the delay plus the 0.5 second fade: 3.5 + 0.5 = 4 seconds for a
// reconnection, 0.5 + 0.5 = 1 second for the other types.
void LoadingScreen::Close() {
    const float delay = _currentLoadingType == LoadingType::ReconnectMatch ? ReconnectFadeInvokeTime
                                                                           : FadeInvokeTime;
    if (!CanvasGroup()) {
        log::Error("The loading overlay has no canvas group to fade out");
        return;
    }
    std::weak_ptr<engine::Object> weak = weak_from_this();
    tween::Fade(*CanvasGroup(), 0, FadeDuration)->SetDelay(delay)->OnComplete([weak] {
        if (auto self = std::dynamic_pointer_cast<LoadingScreen>(weak.lock()))
            self->OnFadeOutComplete();
    });
}

// Runs only once the fade is over, so the service stays registered and IsLoading keeps its value
// while the overlay is still visible.
void LoadingScreen::OnFadeOutComplete() {
    CloseSelf();
    _isLoading = false;
    Dispose();
}

void LoadingScreen::Dispose() {
    services::ClearServiceIfMine<ILoadingService>(this);
    _loadingOperation.reset();
    _listeners.RemoveAll();
}

}  // namespace gorvane
