/*
 * Opens screens as scenes, tracks them in a history and closes them when they ask to leave. An
 * open runs through OpenScreenAsync, which handles repeats, dimming and the overlay, then
 * OpenOneAsync, which loads the scene, and SetupScreen, which records the screen, subscribes to
 * its events and makes it active. Those events come back to the Handle methods, which drop history
 * entries, dispose screens and call Refresh to choose the next active one. _history,
 * _activeScreen, _subscriptions and _dimmed describe the same screens and have to change together.
 * The opens are coroutines, so this state can change at each co_await.
 */
#include "UI/Core/UISystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "Backend/Events/PopoverEvents.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Services/TypeName.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Core/UIScreen.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "core/Utility/ObjectExtensions.h"
#include "core/Utility/SceneExtensions.h"

namespace gorvane {

std::string ScreenText(const std::shared_ptr<IUIScreen>& screen) {
    if (!screen)
        return "null";
    // typeid needs a dereferenced polymorphic object to give the concrete screen type; on the
    // pointer it would name the interface.
    const IUIScreen& object = *screen;
    const std::string type = services::ShortTypeName(typeid(object));
    if (const auto* component = dynamic_cast<const engine::Component*>(screen.get())) {
        const engine::GameObject* owner = component->gameObject();
        return fmt::format("{} ({})", owner ? owner->name() : component->name(), type);
    }
    return type;
}

void UISystem::Setup() {
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    // The cast works because shared_from_this returns the base type, so this object must already
    // be owned by a shared_ptr. The overlay read below may still be null; OpenScreenAsync and
    // OpenOneAsync look it up again.
    services::RegisterService<IUIService>(std::static_pointer_cast<UISystem>(shared_from_this()));
    _loadingService = services::GetService<ILoadingService>();
}

void UISystem::Tick(float deltaTime) {
    if (_activeScreen.IsValid())
        _activeScreen.Screen->Tick(deltaTime);
}

// Screens are matched by their ScreenData pointer, not by scene name. A spec that allows copies is
// not held back, and an invalid one passes through so that OpenOneAsync can report it.
bool UISystem::IsRepeatedOpen(const ScreenSpec& spec) const {
    if (!spec.IsValid() || spec.AllowsCopies)
        return false;
    if (std::find(_opening.begin(), _opening.end(), spec.Data) != _opening.end())
        return true;
    // A popup over the screen (an additive open) that is up already: a second tap on its button.
    return spec.IsAdditive && _activeScreen.IsValid() && _activeScreen.Spec.Data == spec.Data;
}

tasks::Task<std::shared_ptr<IUIScreen>> UISystem::OpenScreenAsync(ScreenSpec screenSpec,
                                                                  bool showLoadingScreen,
                                                                  LoadingType loadingType,
                                                                  std::optional<bool> doubleScene) {
    // One open per screen: a second tap, or a second caller, while the screen opens or is the
    // active one leaves it as it is.
    if (IsRepeatedOpen(screenSpec)) {
        log::Info("'{}' is already open or opening", screenSpec.Data->SceneName());
        // The repeated caller gets the active screen when that is the one asked for, and null
        // while the first open is still loading.
        co_return _activeScreen.Spec.Data == screenSpec.Data ? _activeScreen.Screen : nullptr;
    }
    std::shared_ptr<ScreenData> data = screenSpec.IsValid() ? screenSpec.Data : nullptr;
    if (data)
        _opening.push_back(data);
    // Takes the mark out of _opening however the coroutine ends, by co_return or by exception.
    // Without it a failed open would leave its data in the list and each later open of that screen
    // would count as a repeat. An invalid spec has null data and removes nothing.
    struct Opening {
        std::vector<std::shared_ptr<ScreenData>>& list;
        std::shared_ptr<ScreenData> data;
        ~Opening() {
            if (auto it = std::find(list.begin(), list.end(), data); data && it != list.end())
                list.erase(it);
        }
    } opening{_opening, data};

    // A copy, because opening the overlay and SetupScreen both replace _activeScreen before this
    // value is used again at the end.
    const ScreenActivation prev = _activeScreen;
    // Dimming needs an explicit false: with doubleScene left empty or true, the screen below keeps
    // its input while the new one loads.
    const bool dims = doubleScene.has_value() && !*doubleScene && prev.IsValid();
    // Has to be read before the next step, since Visible turns the input off. It keeps a screen
    // that had no input beforehand from being given some when the new one leaves.
    const bool tookInput = dims && IsInteractableNow(prev.Screen);
    if (dims)
        prev.Screen->SetVisibility(VisibilityState::Visible);

    if (showLoadingScreen) {
        // The overlay is itself a screen, opened once through the additive path. That path passes
        // showLoadingScreen as false, so the nested call does not come back here.
        if (ObjectExtensions::IsNullOrDestroyed(_loadingService)) {
            co_await OpenScreenAdditiveAsync(_loadingScreenData);
            _loadingService = services::GetService<ILoadingService>();
        }
        // The local shared_ptr keeps the overlay object alive for the lambda even if
        // _loadingService is replaced while this coroutine waits.
        std::shared_ptr<ILoadingService> loading = _loadingService;
        if (!loading)
            throw std::runtime_error(
                "The loading overlay is not registered as ILoadingService after it opened");
        loading->SetLoading(loadingType);
        // A named awaiter: GCC 12 destroys a capturing lambda that is a
        // temporary of a co_await expression twice.
        auto showing = tasks::WaitUntil([loading] { return loading->IsLoading(); });
        // The scene load starts only once the overlay reports that it is loading, so the change of
        // scenes happens behind it.
        co_await showing;
    }

    std::shared_ptr<IUIScreen> screen;
    try {
        screen = co_await OpenOneAsync(screenSpec);
    } catch (const std::exception& e) {
        // A screen that cannot open never leaves the player behind the overlay: the overlay
        // leaves, the screen below takes input again and the failure is told.
        log::Error("Opening '{}' failed: {}", data ? data->SceneName() : std::string("?"),
                   e.what());
        if (showLoadingScreen)
            ReleaseOverlay();
        // Open may have thrown after SetupScreen made the screen active, and by now its history
        // entry is gone. Refresh therefore picks the active screen anew from the history and gives
        // it input, which also undoes the dimming when that screen is the one below.
        Refresh();
        services::Raise(ResponseErrorEvent{json::Text(e.what()), true, {}});
        // The caller still receives the exception, on top of the error event raised for the
        // player.
        throw;
    }
    _loadingService = services::GetService<ILoadingService>();

    // A non-additive open hides the previous screen but leaves it in the history, so a later
    // Refresh can show it again. An additive one leaves it visible and, if it took its input,
    // notes the pair for RestoreDimmedBy.
    if (prev.IsValid() && !screenSpec.IsAdditive)
        prev.Screen->SetVisibility(VisibilityState::Hidden);
    else if (tookInput && screen && screen != prev.Screen)
        _dimmed.push_back({screen, prev.Screen});
    _onScreenChanged.Invoke(screen);
    co_return screen;
}

// A screen that is not a UIScreen, or that lacks its receiver or canvas group, counts as not
// interactable.
bool UISystem::IsInteractableNow(const std::shared_ptr<IUIScreen>& screen) {
    auto* base = dynamic_cast<UIScreen*>(screen.get());
    return base && base->InputReceiver() && base->InputReceiver()->enabled() &&
           base->CanvasGroup() && base->CanvasGroup()->alpha() > 0;
}

// Called by DisposeScreen for the screen that leaves. Pairs whose opener is another living screen
// stay, pairs of the leaving screen are collected and removed, and pairs whose opener has expired
// are dropped without restoring anything.
void UISystem::RestoreDimmedBy(const std::shared_ptr<IUIScreen>& screen) {
    std::vector<std::shared_ptr<IUIScreen>> restore;
    std::erase_if(_dimmed, [&](const Dimmed& d) {
        auto opened = d.opened.lock();
        if (opened && opened != screen)
            return false;
        if (auto below = d.below.lock(); below && opened == screen)
            restore.push_back(below);
        return true;
    });
    // Visibility changes wait until erase_if is done, so no screen code runs while _dimmed is
    // being rearranged.
    for (const auto& below : restore) {
        auto* base = dynamic_cast<UIScreen*>(below.get());
        const bool inHistory =
            std::any_of(_history.begin(), _history.end(),
                        [&](const ScreenActivation& e) { return e.Screen == below; });
        // Only a screen still dimmed as the open left it: one hidden or closed since stays so.
        if (!inHistory || ObjectExtensions::IsNullOrDestroyed(below) || !base ||
            !base->InputReceiver() || base->InputReceiver()->enabled() || !base->CanvasGroup() ||
            base->CanvasGroup()->alpha() <= 0)
            continue;
        below->SetVisibility(VisibilityState::Interactable);
    }
}

void UISystem::ReleaseOverlay() {
    if (ObjectExtensions::IsNullOrDestroyed(services::GetService<ILoadingService>()))
        return;
    // The overlay leaves on a finished load; no session check, the screen has nothing to show.
    services::Raise(FinishedLoadingEvent(false));
}

// Reached from the screen's event or directly from SetupScreen. The history is left alone, so the
// failed screen stays active; a failure without a message is only logged, and no error event is
// raised.
void UISystem::HandleSetupFailed(const std::shared_ptr<IUIScreen>& screen) {
    auto* failed = dynamic_cast<UIScreen*>(screen.get());
    const std::string message = failed ? failed->SetupFailure() : std::string{};
    log::Error("Screen '{}' could not finish its set-up{}{}", ScreenText(screen),
               message.empty() ? "" : ": ", message);
    ReleaseOverlay();
    if (!message.empty())
        services::Raise(ResponseErrorEvent{json::Text(message), true, {}});
}

tasks::Task<std::shared_ptr<IUIScreen>> UISystem::OpenScreenAsync(
    std::shared_ptr<ScreenData> screenData, bool showLoadingScreen, LoadingType loadingType,
    std::optional<bool> doubleScene) {
    return OpenScreenAsync(ScreenSpec{std::move(screenData), false, false}, showLoadingScreen,
                           loadingType, doubleScene);
}

tasks::Task<std::shared_ptr<IUIScreen>> UISystem::OpenScreenAdditiveAsync(
    std::shared_ptr<ScreenData> screenData) {
    // The closing false is doubleScene: the active screen below stays visible but loses its input
    // while this one is up.
    return OpenScreenAsync(ScreenSpec{std::move(screenData), true, false}, false,
                           LoadingType::Default, false);
}

// Loads the scene, finds its screen and sets it up. An invalid spec gives null, while a scene
// without a screen throws, which OpenScreenAsync turns into an error event before rethrowing.
tasks::Task<std::shared_ptr<IUIScreen>> UISystem::OpenOneAsync(ScreenSpec screenSpec) {
    if (!screenSpec.IsValid()) {
        log::Error("Tried to open an invalid screen!");
        co_return nullptr;
    }
    const std::string sceneName = screenSpec.Data->SceneName();
    std::shared_ptr<engine::AsyncOperation> operation =
        engine::CurrentEngine().scenes().LoadSceneAsync(sceneName);
    if (!_loadingService)
        _loadingService = services::GetService<ILoadingService>();
    // The overlay is optional here, since the overlay's own first open also passes through this
    // method.
    if (_loadingService)
        _loadingService->SetLoadingOperation(operation);

    co_await operation->Completion();
    co_await tasks::NextFrame();

    // The copy this load made: finding the scene by name would return the
    // copy loaded first when the same screen is open twice (stacked popovers),
    // set that one up again and leave the new copy orphaned.
    std::shared_ptr<IUIScreen> screen;
    std::shared_ptr<engine::Scene> scene = operation->scene();
    if (!scene || !scene->isLoaded())
        scene = engine::CurrentEngine().scenes().GetSceneByName(sceneName);
    if (!scene || !SceneExtensions::TryFindRootObjectOfType<IUIScreen>(*scene, screen))
        throw std::invalid_argument("No 'IUIScreen' components found in scene '" + sceneName + "'");

    // SetupScreen adds the history entry before it calls Setup, so an exception from Setup or Open
    // can leave an entry for a screen that never came up. The catch takes it out and disposes the
    // screen.
    try {
        SetupScreen(screenSpec, screen);
        screen->Open();
    } catch (...) {
        // A set-up that throws leaves no half-made screen behind.
        for (const auto& entry : _history)
            if (entry.Screen == screen) {
                // Erasing from _history invalidates the iterators of this range loop, so the loop
                // has to end right after the disposal.
                RemoveFirstEntryOf(screen);
                DisposeScreen(screen);
                break;
            }
        throw;
    }
    co_return screen;
}

// The entry goes into the history first, once even if the same screen is set up again.
// _activeScreen changes only after Setup has returned, so a throwing Setup leaves the former
// screen active.
void UISystem::SetupScreen(const ScreenSpec& screenSpec, const std::shared_ptr<IUIScreen>& screen) {
    ScreenActivation entry{screen, screenSpec};
    bool present = false;
    for (const auto& existing : _history)
        present = present || existing.Equals(entry);
    if (!present)
        _history.push_back(entry);
    screen->Setup();
    WatchScreen(screen);
    _activeScreen = entry;
    // A set-up that failed before the manager listened.
    if (auto* base = dynamic_cast<UIScreen*>(screen.get()); base && base->HasSetupFailed())
        HandleSetupFailed(screen);
}

void UISystem::WatchScreen(const std::shared_ptr<IUIScreen>& screen) {
    // A screen set up again (its scene opened a second time) keeps the one
    // set of handlers it already has, so each request is handled once.
    for (const auto& s : _subscriptions)
        if (s.screen == screen)
            return;
    // The handlers hold the manager weakly: they do not keep it alive, and a request raised after
    // it is gone does nothing.
    std::weak_ptr<UISystem> weak = std::static_pointer_cast<UISystem>(shared_from_this());
    ScreenHandlers subscription{screen, {}};
    subscription.handlers.push_back(
        screen->OnClose().Add([weak](const std::shared_ptr<IUIScreen>& s) {
            if (auto self = weak.lock())
                self->HandleClose(s);
        }));
    subscription.handlers.push_back(
        screen->OnReturn().Add([weak](const std::shared_ptr<IUIScreen>& s) {
            if (auto self = weak.lock())
                self->HandleReturn(s);
        }));
    subscription.handlers.push_back(
        screen->OnCloseSelf().Add([weak](const std::shared_ptr<IUIScreen>& s) {
            if (auto self = weak.lock())
                self->HandleCloseSelf(s);
        }));
    // OnSetupFailed belongs to UIScreen, not to the IUIScreen interface, hence the cast; other
    // screens get three handlers instead of four.
    if (auto* base = dynamic_cast<UIScreen*>(screen.get()))
        subscription.handlers.push_back(
            base->OnSetupFailed().Add([weak](const std::shared_ptr<IUIScreen>& s) {
                if (auto self = weak.lock())
                    self->HandleSetupFailed(s);
            }));
    _subscriptions.push_back(std::move(subscription));
}

void UISystem::UnwatchScreen(const std::shared_ptr<IUIScreen>& screen) {
    for (auto it = _subscriptions.begin(); it != _subscriptions.end(); ++it) {
        if (it->screen != screen)
            continue;
        // Moved out first, so the handles and the screen reference are released on return, when
        // the vector no longer holds the entry.
        ScreenHandlers ended = std::move(*it);
        _subscriptions.erase(it);
        return;
    }
}

bool UISystem::IsActive(const std::shared_ptr<IUIScreen>& screen) const {
    return _activeScreen.Screen == screen;
}

// Removes at most one entry, the oldest for that screen; a screen not in the history is ignored.
void UISystem::RemoveFirstEntryOf(const std::shared_ptr<IUIScreen>& screen) {
    for (auto it = _history.begin(); it != _history.end(); ++it) {
        if (it->Screen == screen) {
            _history.erase(it);
            return;
        }
    }
}

void UISystem::HandleReturn(const std::shared_ptr<IUIScreen>& screen) {
    if (!IsActive(screen)) {
        log::Error("Screen '{}' has called '{}', but it's not the active screen",
                   ScreenText(screen), "OnReturn");
        return;
    }
    // The entry goes before the disposal, so Refresh finds the screen underneath as the newest.
    // With A, B, C open and C returning, the history becomes A, B, and B turns interactable.
    RemoveFirstEntryOf(screen);
    DisposeScreen(screen);
    Refresh();
}

void UISystem::HandleClose(const std::shared_ptr<IUIScreen>& screen) {
    if (!IsActive(screen)) {
        log::Error("Screen '{}' has called '{}', but it's not the active screen",
                   ScreenText(screen), "OnClose");
        return;
    }
    // Closing ends the whole stack except other persistent screens. With A (persistent), B, C and
    // C closing, the loop visits indexes 2, 1, 0, disposes C and B, skips A, and Refresh then
    // makes A active.
    for (std::size_t i = _history.size(); i-- > 0;) {
        if (i >= _history.size())
            continue;  // a disposal shortened the history
        // A copy, since disposing can change the history and a reference into the vector might
        // then dangle.
        const ScreenActivation entry = _history[i];
        if (entry.Screen != screen && entry.Spec.IsPersistent)
            continue;
        DisposeScreen(entry.Screen);
        // Erases by index only if the entry is still in its place; otherwise the entry is searched
        // for, and nothing is erased if it has already gone.
        if (i < _history.size() && _history[i].Equals(entry)) {
            _history.erase(_history.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            for (auto it = _history.begin(); it != _history.end(); ++it) {
                if (it->Equals(entry)) {
                    _history.erase(it);
                    break;
                }
            }
        }
    }
    Refresh();
}

void UISystem::HandleCloseSelf(const std::shared_ptr<IUIScreen>& screen) {
    // Unlike return and close, this is accepted from a screen that is not active, such as one
    // under a popup. The active screen then stays as it is, so Refresh runs only when the leaving
    // screen was active.
    const bool wasActive = IsActive(screen);
    RemoveFirstEntryOf(screen);
    DisposeScreen(screen);
    if (wasActive)
        Refresh();
}

// The newest history entry becomes active. An empty history gives an invalid activation, for which
// Tick does nothing and ActiveScreen returns null.
void UISystem::Refresh() {
    _activeScreen = _history.empty() ? ScreenActivation{} : _history.back();
    if (_activeScreen.IsValid())
        _activeScreen.Screen->SetVisibility(VisibilityState::Interactable);
}

// Does not touch _history; callers remove the entry themselves. A screen that is already destroyed
// is still unwatched, because _subscriptions holds a shared_ptr that would otherwise keep the
// object in memory.
void UISystem::DisposeScreen(const std::shared_ptr<IUIScreen>& screen) {
    if (ObjectExtensions::IsNullOrDestroyed(screen)) {
        log::Error("Tried to close null screen");
        if (screen)
            UnwatchScreen(screen);
        return;
    }
    UnwatchScreen(screen);
    screen->Dispose();
    engine::CurrentEngine().scenes().UnloadSceneAsync(screen->Scene());
    RestoreDimmedBy(screen);
}

void UISystem::CloseActiveScreen() {
    // Asks the screen to close instead of disposing it here, so a screen's own Close override
    // takes part.
    if (_activeScreen.IsValid())
        _activeScreen.Screen->Close();
}

void UISystem::CloseAllScreens() {
    while (!_history.empty()) {
        const ScreenActivation entry = _history.back();
        // Popping before the disposal makes the loop shrink the history on each pass, even when
        // DisposeScreen stops early on a destroyed screen. Persistent screens are closed here too.
        _history.pop_back();
        DisposeScreen(entry.Screen);
    }
}

}  // namespace gorvane
