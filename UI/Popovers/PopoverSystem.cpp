/*
 * Opens popovers on request and hands them their content. Requests arrive as bus events or through
 * the public Open methods, and both kinds pass through StartOpening to OpenAsync. That opens a
 * screen unless IsRefused objects, and then Relay raises the event the screen has listened for
 * since its Setup. A refused request is still relayed, so a popover of its kind that is already
 * open takes over the content. The service remembers the last opened screen of a kind until it
 * closes or is destroyed, and _hasToOpenErrorPopover holds back further errors from the start of
 * an opening until that popover has closed.
 */
#include "UI/Popovers/PopoverSystem.h"

#include <exception>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Popovers/PopoverEvents.h"
#include "core/UI/IUIService.h"
#include "core/Utility/ObjectExtensions.h"

namespace gorvane {

// Popover scenes and game scenes come and go while this service must keep listening, so its object
// is kept across scene loads.
void PopoverSystem::Setup() {
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    RegisterAs<IPopoverService>();
    // Without a connection the event's own message gives way to the general connection text; the
    // callback is passed on either way and becomes the try-again action.
    ListenWith<ResponseErrorEvent>([](PopoverSystem& self, const ResponseErrorEvent& e) {
        self.OpenErrorPopover(
            e.IsConnectedToInternet ? e.ErrorMessage.Str() : std::string(CheckConnectionMessage),
            e.ErrorCallback);
    });
    // Opens no popover: it rejoins the match by its id, without waiting, and does nothing when no
    // matchmaking service is registered.
    ListenWith<RestartGameEvent>([](PopoverSystem&, const RestartGameEvent& e) {
        if (auto matchmaking = services::GetService<IMatchmakingService>())
            matchmaking->JoinMatchAsync(e.matchId.Str(), true).Forget();
    });
    // The button is an enum in the event but text in the popover, so its name becomes the caption.
    // An empty caption or title makes the popover use its default.
    ListenWith<ConfirmationEvent>([](PopoverSystem& self, const ConfirmationEvent& e) {
        self.OpenConfirmationPopover(e.Message.Str(), e.OnConfirm,
                                     std::string(json::EnumName(e.ConfirmButton)), e.Title.Str());
    });
    ListenWith<AfterJoinMatchEvent>([](PopoverSystem& self, const AfterJoinMatchEvent&) {
        if (!self._confirmationPopoverScreen)
            return;
        // Closing can run OnPopoverClosed, which clears the member, so a local copy keeps the
        // screen alive during the call. Closed this way, the question gives no answer.
        std::shared_ptr<IUIScreen> screen = self._confirmationPopoverScreen;
        screen->CloseSelf();
    });
    ListenWith<SimplePopoverEvent>([](PopoverSystem& self, const SimplePopoverEvent& e) {
        self.StartOpening(Kind::Simple, Request{.message = e.Message.Str()});
    });
    ListenWith<CornerPopoverEvent>([](PopoverSystem& self, const CornerPopoverEvent& e) {
        self.StartOpening(Kind::Corner, Request{.message = e.Message.Str()});
    });
}

void PopoverSystem::OpenItemPopover(std::string itemId) {
    StartOpening(Kind::Item, Request{.itemId = std::move(itemId)});
}

// Carries no content, because the chooser finds its items by itself and Relay raises nothing for
// this kind.
void PopoverSystem::OpenSelectItemPopover() {
    StartOpening(Kind::SelectItem, Request{});
}

void PopoverSystem::OpenErrorPopover(std::string message, std::function<void()> onClosePopover) {
    StartOpening(Kind::Error,
                 Request{.message = std::move(message), .onClose = std::move(onClosePopover)});
}

void PopoverSystem::OpenConfirmationPopover(std::string message,
                                            std::function<void(bool)> onConfirmation,
                                            std::string confirmButton, std::string title) {
    StartOpening(Kind::Confirmation, Request{.message = std::move(message),
                                             .title = std::move(title),
                                             .confirmButton = std::move(confirmButton),
                                             .onConfirmation = std::move(onConfirmation)});
}

// After a yes, the item popover that may lie under the question closes too; after a no it stays
// open for another choice.
void PopoverSystem::HandleOnConfirmation(bool answer) {
    if (!answer || !_itemPopoverScreen)
        return;
    std::shared_ptr<IUIScreen> screen = _itemPopoverScreen;
    screen->CloseSelf();
}

void PopoverSystem::StartOpening(Kind kind, Request request) {
    // Started, not awaited: a failure ends this one request and goes to the
    // log of unobserved failures.
    OpenAsync(kind, std::move(request)).Forget();
}

tasks::Task<void> PopoverSystem::OpenAsync(Kind kind, Request request) {
    // Message popovers may be asked for from another thread.
    if (kind == Kind::Simple)
        co_await tasks::SwitchToMainThread();

    // With no UI service the request ends here without a relay, so popovers that are already open
    // don't receive its content either.
    std::shared_ptr<IUIService> uiService = services::GetService<IUIService>();
    if (!uiService)
        co_return;

    // A refusal skips the opening but not the Relay at the end.
    if (!IsRefused(kind)) {
        // Cleared before the wait, because the reference is set only after it. Otherwise a second
        // error arriving while the first one loads would find no open popover and open another.
        if (kind == Kind::Error)
            _hasToOpenErrorPopover = false;
        // Named locals, not temporaries of the awaited expression: the task
        // and its screen request live until the wait has ended, failure or not.
        // Popovers stack: a second one of a kind opens over the first.
        const ScreenSpec screenSpec{DataOf(kind), true, false, true};
        tasks::Task<std::shared_ptr<IUIScreen>> opening = uiService->OpenScreenAsync(
            screenSpec, false, LoadingType::Default, kind == Kind::Corner);
        std::shared_ptr<IUIScreen> screen;
        try {
            screen = co_await opening;
        } catch (...) {
            // The error popover did not open: later errors must still show.
            if (kind == Kind::Error)
                _hasToOpenErrorPopover = true;
            // Passed on so that the failure still reaches the log named in StartOpening.
            throw;
        }
        if (!screen) {
            // No screen for this kind (a missing descriptor): nothing opened,
            // nothing to relay to.
            if (kind == Kind::Error) {
                _hasToOpenErrorPopover = true;
                // The player won't see this message, so the log is the place where it survives.
                log::Error("The error popover could not open; the error was: {}", request.message);
            }
            co_return;
        }
        // The service may have been destroyed during the wait; its references and handlers must
        // then stay untouched.
        if (IsDestroyed())
            co_return;
        ReferenceOf(kind) = screen;
        // Attached before the relay, so a popover that closes in response to its content is
        // already tracked and its reference gets cleared.
        AttachCloseHandler(kind, screen);
        if (kind == Kind::Confirmation) {
            std::weak_ptr<PopoverSystem> weak =
                std::static_pointer_cast<PopoverSystem>(shared_from_this());
            // The caller's callback runs first and the item popover closes after it, so the
            // callback still finds that popover open. The service is held weakly, as the question
            // may outlive it.
            request.onConfirmation = [callback = std::move(request.onConfirmation),
                                      weak](bool answer) {
                if (callback)
                    callback(answer);
                if (auto self = weak.lock())
                    self->HandleOnConfirmation(answer);
            };
        }
    }
    Relay(kind, request);
}

// Decides whether a request may open a new screen. Example: while one error popover is open, a
// second error is refused and its message and callback replace those on display, whereas a second
// confirmation without an open error opens over the first.
bool PopoverSystem::IsRefused(Kind kind) const {
    // Clears references to screens that are already destroyed; a stale error reference would
    // otherwise refuse errors, messages, questions and notices. The cast is needed because this
    // updates the state of a const method.
    const_cast<PopoverSystem*>(this)->ForgetEndedPopovers();
    const bool errorOpen = _errorPopoverScreen != nullptr;
    switch (kind) {
        case Kind::Error:
            return errorOpen || !_hasToOpenErrorPopover;
        case Kind::Confirmation:
        case Kind::Simple:
            return errorOpen;
        case Kind::Corner:
            // Corner notices don't stack: a new one puts its text into the notice already open.
            return errorOpen || _cornerPopoverScreen != nullptr;
        case Kind::Item:
        case Kind::SelectItem:
            // Item popovers open even while an error is showing.
            return false;
    }
    return false;
}

// Screens subscribe in their Setup, so for a new popover this has to come after the opening has
// finished. The bus event names no screen, so it reaches all listeners of its kind.
void PopoverSystem::Relay(Kind kind, Request& request) {
    services::EventBus* bus = Bus();
    if (!bus)
        return;
    switch (kind) {
        case Kind::Error:
            bus->Invoke(OpenErrorPopoverEvent{request.message, request.onClose});
            break;
        case Kind::Confirmation:
            bus->Invoke(OpenConfirmationPopoverEvent{
                request.title, request.message, request.onConfirmation, request.confirmButton});
            break;
        case Kind::Simple:
            bus->Invoke(OpenSimplePopoverEvent{request.message});
            break;
        case Kind::Corner:
            bus->Invoke(OpenCornerPopoverEvent{request.message});
            break;
        case Kind::Item:
            bus->Invoke(OpenItemPopoverEvent{request.itemId});
            break;
        case Kind::SelectItem:
            break;
    }
}

std::shared_ptr<ScreenData> PopoverSystem::DataOf(Kind kind) const {
    switch (kind) {
        case Kind::Error:
            return _errorPopoverScreenData;
        case Kind::Confirmation:
            return _confirmPopoverScreenData;
        case Kind::Simple:
            return _simplePopoverScreenData;
        case Kind::Corner:
            return _cornerPopoverScreenData;
        case Kind::Item:
            return _itemPopoverScreenData;
        case Kind::SelectItem:
            return _itemSelectPopoverScreenData;
    }
    return nullptr;
}

// Returns the slot itself and not a copy, because callers assign to it and clear it.
std::shared_ptr<IUIScreen>& PopoverSystem::ReferenceOf(Kind kind) {
    switch (kind) {
        case Kind::Error:
            return _errorPopoverScreen;
        case Kind::Confirmation:
            return _confirmationPopoverScreen;
        case Kind::Simple:
            return _simplePopoverScreen;
        case Kind::Corner:
            return _cornerPopoverScreen;
        // Both item kinds share one slot, so a confirmed question closes whichever of them was
        // opened last.
        case Kind::Item:
        case Kind::SelectItem:
            break;
    }
    return _itemPopoverScreen;
}

void PopoverSystem::AttachCloseHandler(Kind kind, const std::shared_ptr<IUIScreen>& screen) {
    // Detach first, so a screen carries the kind's handler once.
    for (auto it = _attachments.begin(); it != _attachments.end();) {
        std::shared_ptr<IUIScreen> attached = it->screen.lock();
        if (!attached) {
            // Entries whose screen no longer exists are dropped along the way, which keeps the
            // list from growing with old popovers.
            it = _attachments.erase(it);
        } else if (attached == screen && it->kind == kind) {
            it = _attachments.erase(it);
        } else {
            ++it;
        }
    }
    // The handlers are tied to the screen, which may outlive the service, so they hold it weakly
    // and do nothing once it is gone.
    std::weak_ptr<PopoverSystem> weak = std::static_pointer_cast<PopoverSystem>(shared_from_this());
    Attachment attachment{
        kind,
        screen,
        screen->OnCloseSelf().Add([weak, kind](const std::shared_ptr<IUIScreen>& closed) {
            if (auto self = weak.lock())
                self->OnPopoverClosed(kind, closed);
        }),
        {}};
    // A screen can also be destroyed without CloseSelf, for example with its scene. The destroy
    // token reports that case, so the reference doesn't stay behind.
    if (auto component = std::dynamic_pointer_cast<engine::Component>(screen)) {
        std::weak_ptr<IUIScreen> weakScreen = screen;
        attachment.destroyed =
            component->DestroyCancellationToken().Register([weak, weakScreen, kind] {
                auto self = weak.lock();
                auto ended = weakScreen.lock();
                if (self && ended)
                    self->OnPopoverClosed(kind, ended);
            });
    }
    _attachments.push_back(std::move(attachment));
}

void PopoverSystem::ForgetEndedPopovers() {
    // SelectItem is left out because it shares Item's slot, which this list already covers.
    for (Kind kind : {Kind::Error, Kind::Confirmation, Kind::Simple, Kind::Corner, Kind::Item}) {
        // A copy is needed here: OnPopoverClosed clears the slot while it still uses the screen
        // passed to it.
        std::shared_ptr<IUIScreen> screen = ReferenceOf(kind);
        if (screen && ObjectExtensions::IsNullOrDestroyed(screen))
            OnPopoverClosed(kind, screen);
    }
}

// May run more than once for one screen, through its close event, its destroy token or
// ForgetEndedPopovers. A repeat finds no attachment to erase and a reference that no longer
// matches.
void PopoverSystem::OnPopoverClosed(Kind kind, const std::shared_ptr<IUIScreen>& screen) {
    for (auto it = _attachments.begin(); it != _attachments.end(); ++it) {
        if (it->kind == kind && it->screen.lock() == screen) {
            _attachments.erase(it);
            break;
        }
    }
    // The reference names the last opened popover of the kind; an older one
    // closing leaves it alone.
    std::shared_ptr<IUIScreen>& reference = ReferenceOf(kind);
    if (reference == screen)
        reference = nullptr;
    // Lets errors open again. The error popover runs its retry callback after closing, so an error
    // raised by the retry gets a popover of its own.
    if (kind == Kind::Error)
        _hasToOpenErrorPopover = true;
}

}  // namespace gorvane
