/*
 * Turns a button's click into a question and passes the answer on. Awake picks the message and
 * heading from _type and hangs OnClick on the button. OnClick hands both texts to the popover
 * service, with a callback that invokes OnConfirm. Both callbacks hold a weak pointer, so neither
 * keeps the component alive.
 */
#include "UI/Popovers/ConfirmationPopoverButton.h"

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Popovers/IPopoverService.h"

namespace gorvane {

void ConfirmationPopoverButton::Awake() {
    if (!_button)
        _button = GetComponent<ui::Button>();
    // The button it guards is required on its object.
    if (!_button && gameObject())
        _button = gameObject()->AddComponent<ui::Button>();
    std::weak_ptr<ConfirmationPopoverButton> weak =
        std::static_pointer_cast<ConfirmationPopoverButton>(shared_from_this());
    AddButtonSounds::SetupButtonAudio(_button, UIAudioNames::ConfirmButtonClick, [weak] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->OnClick();
    });
    // The texts are chosen from _type only here, so a value set after Awake leaves the earlier
    // question in place. A value outside the enum clears both texts.
    switch (_type) {
        case ConfirmationType::UseItem:
            _message = UseItemMessage;
            _tittle = UseItemText;
            break;
        case ConfirmationType::Buy:
            _message = BuyLevelMessage;
            _tittle = ButItemText;
            break;
        case ConfirmationType::ChangeAttributes:
            _message = ChangeAttributesMessage;
            _tittle = ChangeDnaText;
            break;
        case ConfirmationType::LeaveMatch:
            _message = LeaveMatchMessage;
            _tittle = QuitBattleText;
            break;
        case ConfirmationType::Reconnect:
            _message = ReconnectMatchMessage;
            _tittle = RecconectToBattleText;
            break;
        default:
            _message.clear();
            _tittle.clear();
            break;
    }
}

void ConfirmationPopoverButton::SetInteractable(bool value) {
    if (_button)
        _button->SetInteractable(value);
}

void ConfirmationPopoverButton::OnClick() {
    std::shared_ptr<IPopoverService> popovers = services::GetService<IPopoverService>();
    if (_type == ConfirmationType::LeaveMatch) {
        // The flag goes up before the service is checked, so a click that finds no service starts
        // the delay too. Of clicks at 0, 400 and 1100 ms, the second is dropped and the third is
        // taken.
        if (buttonDelay)
            return;
        buttonDelay = true;
        Spawn(ClearDelayAsync());
    }
    if (!popovers) {
        log::Error("ConfirmationPopoverButton: no popover service to ask '{}'", _tittle);
        return;
    }
    std::weak_ptr<ConfirmationPopoverButton> weak =
        std::static_pointer_cast<ConfirmationPopoverButton>(shared_from_this());
    popovers->OpenConfirmationPopover(
        _message,
        [weak](bool answer) {
            if (auto self = weak.lock(); self && !self->OnConfirm.Empty())
                self->OnConfirm.Invoke(answer);
        },
        std::string(ConfirmText), _tittle);
}

tasks::Task<void> ConfirmationPopoverButton::ClearDelayAsync() {
    try {
        co_await tasks::Delay(LeaveMatchClickDelay, DestroyCancellationToken());
    } catch (const tasks::OperationCanceledException&) {
        // Cancellation comes from the component's own destroy token, so the flag can stay set:
        // there is no button left to click.
        co_return;
    }
    buttonDelay = false;
}

}  // namespace gorvane
