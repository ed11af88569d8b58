/*
 * Connects the quit and reconnect buttons of a battle to the services and events behind them. A
 * confirmed quit closes its button and then asks the match service to leave, and an end-of-match
 * event closes it the same way without a request. The reconnect button starts a re-authentication
 * on click, and connection events switch it on and off. Services are looked up at click time, and
 * without the service a click sends nothing.
 */
#include "UI/Battle/MatchConnectionButtons.h"

#include "Backend/Events/MatchEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IMatchService.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

// Both buttons wire themselves before the first frame, once the scene's
// builder has set their fields.

void QuitBattleButton::Start() {
    if (!_confirmationPopoverButton)
        return;
    std::weak_ptr<QuitBattleButton> weak =
        std::static_pointer_cast<QuitBattleButton>(shared_from_this());
    // The callbacks hold a weak pointer, so the popover does not keep this component alive and a
    // destroyed one ignores a late answer.
    Hold(_confirmationPopoverButton->OnConfirm.Add([weak](bool confirmed) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleConfirmPopoverButton(confirmed);
    }));
    _confirmationPopoverButton->SetInteractable(!_closed);
    auto close = [weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->Close();
    };
    _eventHandles.Add<EndMatchMessageReceivedEvent>(
        [close](const EndMatchMessageReceivedEvent&) { close(); });
    _eventHandles.Add<ForceEndMatchEvent>([close](const ForceEndMatchEvent&) { close(); });
}

void QuitBattleButton::Close() {
    _closed = true;
    if (_confirmationPopoverButton)
        _confirmationPopoverButton->SetInteractable(false);
}

void QuitBattleButton::HandleConfirmPopoverButton(bool confirmed) {
    // One quit per match: a confirmation popover still open after the first is no second one.
    if (!confirmed || _closed)
        return;
    // Closing comes before the request, so another confirmation raised while the quit is being
    // sent stops at the guard above.
    Close();
    if (auto match = services::GetService<IMatchService>())
        match->QuitMatch().Forget();
}

void RefreshConnectionButton::Start() {
    if (_button) {
        Hold(_button->onClick.AddListener([] {
            if (auto authentication = services::GetService<IAuthenticationService>())
                authentication->Reauthenticate();
        }));
    }
    std::weak_ptr<RefreshConnectionButton> weak =
        std::static_pointer_cast<RefreshConnectionButton>(shared_from_this());
    auto set = [weak](bool value) {
        if (auto self = weak.lock(); self && !self->IsDestroyed() && self->_button)
            self->_button->SetInteractable(value);
    };
    // On when the match connection is lost, off again once the socket has connected.
    _eventHandles.Add<LostMatchConnectionEvent>(
        [set](const LostMatchConnectionEvent&) { set(true); });
    _eventHandles.Add<SocketConnectedEvent>([set](const SocketConnectedEvent&) { set(false); });
}

}  // namespace gorvane
