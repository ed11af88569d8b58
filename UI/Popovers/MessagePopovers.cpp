/*
 * Fills four popover screens with the text that the popover service relays and closes them again.
 * Setup first listens for the screen's relay event, so the relay raised after it finds a listener,
 * and then wires the buttons once. OnRelay copies the content into the labels and keeps the
 * callback, if the kind has one. Buttons, timers and outside callers may all try to close the same
 * screen, so flags let the first one win. The confirmation and error screens also run a callback:
 * the confirmation answers before it closes, the error popover calls back afterwards.
 */
#include "UI/Popovers/MessagePopovers.h"

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/Tasks/Awaitables.h"
#include "UI/Popovers/PopoverEvents.h"

namespace gorvane {

namespace {

// Listens to the relay E with `handler`, replacing an earlier listener.
template <class E, class S>
void ListenRelay(S& screen, services::ListenerSet& listeners, void (S::*handler)(const E&)) {
    // Setup may run again on the same screen; without this, one relay would reach the handler
    // twice.
    listeners.RemoveAll();
    listeners.Listen<E>(screen, handler);
}

// Turns a screen method into a click callback that holds the screen weakly, so a button the screen
// owns doesn't keep it alive in a cycle. The screen must already be owned by a shared_ptr, because
// shared_from_this is used here.
template <class S>
std::function<void()> Call(S& screen, void (S::*method)()) {
    std::weak_ptr<S> weak = std::static_pointer_cast<S>(screen.shared_from_this());
    return [weak, method] {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            ((*self).*method)();
    };
}

}  // namespace

// ---- confirmation -----------------------------------------------------------

void ConfirmationPopoverScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    ListenRelay(*this, _listeners, &ConfirmationPopoverScreen::OnRelay);
    if (_wired)
        return;
    // Set before the buttons are wired and not reset by Dispose, so a repeated Setup renews the
    // relay listener but adds no second click handler.
    _wired = true;
    std::weak_ptr<ConfirmationPopoverScreen> weak =
        std::static_pointer_cast<ConfirmationPopoverScreen>(shared_from_this());
    auto answer = [weak](bool value) {
        return [weak, value] {
            if (auto self = weak.lock())
                self->Answer(value);
        };
    };
    AddButtonSounds::SetupButtonAudio(_yesButton, UIAudioNames::ConfirmButtonClick, answer(true));
    AddButtonSounds::SetupButtonAudio(_noButton, UIAudioNames::CommonButtonClick, answer(false));
    AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick, answer(false));
}

void ConfirmationPopoverScreen::OnRelay(const OpenConfirmationPopoverEvent& relay) {
    // A later relay replaces the callback along with the texts, so the answer goes to the latest
    // request this screen has heard.
    _onConfirm = relay.OnConfirmation;
    if (_messageText)
        _messageText->SetText(relay.Message);
    if (_titleText)
        _titleText->SetText(relay.Title.empty() ? std::string(ConfirmationText) : relay.Title);
    if (_yesText)
        _yesText->SetText(relay.ConfirmButton.empty() ? std::string(ConfirmText)
                                                      : relay.ConfirmButton);
}

void ConfirmationPopoverScreen::Answer(bool answer) {
    if (_answered || IsDestroyed())
        return;
    // Set before the callback runs, so a second click, or a callback that leads back here, can't
    // answer twice.
    _answered = true;
    if (_onConfirm)
        _onConfirm(answer);
    CloseSelf();
}

void ConfirmationPopoverScreen::Dispose() {
    _listeners.RemoveAll();
}

// ---- error ------------------------------------------------------------------

void ErrorPopoverScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    ListenRelay(*this, _listeners, &ErrorPopoverScreen::OnRelay);
    // The stored subscriptions double as the "already wired" mark: Dispose clears them, so a Setup
    // after it wires the buttons again.
    if (!_clicks.empty())
        return;
    const std::function<void()> close = Call(*this, &ErrorPopoverScreen::CloseSelf);
    for (const auto& button : {_closeButton, _background, _tryAgainButton})
        if (button)
            _clicks.push_back(button->onClick.AddListener(close));
}

void ErrorPopoverScreen::OnRelay(const OpenErrorPopoverEvent& relay) {
    if (_messageText)
        _messageText->SetText(relay.Message);
    _onClose = relay.OnConfirm;
    // With no callback there is nothing to retry, so the button is hidden; close and background
    // still work.
    if (_tryAgainButton)
        _tryAgainButton->gameObject()->SetActive(static_cast<bool>(_onClose));
}

void ErrorPopoverScreen::CloseSelf() {
    if (_closed)
        return;
    _closed = true;
    // Moved to a local so that the callback outlives the steps below. A moved-from std::function
    // has an unspecified value, hence the explicit null.
    std::function<void()> onClose = std::move(_onClose);
    _onClose = nullptr;
    Dispose();
    UIScreen::CloseSelf();
    // The callback (a retry) runs once the popover has closed and the popover
    // service is ready for the next error, so an error that the retry reports
    // at once opens a popover of its own.
    if (onClose)
        onClose();
}

void ErrorPopoverScreen::Dispose() {
    _listeners.RemoveAll();
    _clicks.clear();
}

// ---- message ----------------------------------------------------------------

void SimplePopoverScreen::Setup() {
    UIScreen::Setup();
    // Started before the bus check, so the message closes itself even when there is no bus to
    // bring its text.
    Spawn(AutoCloseAsync());
    if (!_wired) {
        _wired = true;
        const std::function<void()> close = Call(*this, &SimplePopoverScreen::CloseSelf);
        for (const auto& button : {_okButton, _fadeButton, _closeButton})
            AddButtonSounds::SetupButtonAudio(button, UIAudioNames::CommonButtonClick, close);
    }
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    ListenRelay(*this, _listeners, &SimplePopoverScreen::OnRelay);
}

tasks::Task<void> SimplePopoverScreen::AutoCloseAsync() {
    try {
        co_await tasks::Delay(AUTO_CLOSE_TIME, DestroyCancellationToken());
    } catch (const tasks::OperationCanceledException&) {
        // The screen was destroyed during the wait, so there is nothing left to close.
        co_return;
    }
    CloseSelf();
}

// A later relay changes the text but leaves the timer from Setup running.
void SimplePopoverScreen::OnRelay(const OpenSimplePopoverEvent& relay) {
    if (_messageText)
        _messageText->SetText(relay.Message);
}

void SimplePopoverScreen::CloseSelf() {
    if (_closed)
        return;
    _closed = true;
    UIScreen::CloseSelf();
}

void SimplePopoverScreen::Dispose() {
    _listeners.RemoveAll();
}

// ---- corner notice ----------------------------------------------------------

void CornerPopoverScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    if (!_eventService)
        return;
    ListenRelay(*this, _listeners, &CornerPopoverScreen::OnRelay);
    if (!_wired) {
        _wired = true;
        AddButtonSounds::SetupButtonAudio(_containerButton, UIAudioNames::CommonButtonClick,
                                          Call(*this, &CornerPopoverScreen::CloseSelf));
    }
    if (_mission)
        _mission->SetActive(false);
    // Hidden until OnRelay brings the text, so no empty notice shows in between.
    if (_popupContainer)
        _popupContainer->SetActive(false);
    Spawn(AutoCloseAsync());
}

tasks::Task<void> CornerPopoverScreen::AutoCloseAsync() {
    try {
        co_await tasks::Delay(AutoCloseInterim, DestroyCancellationToken());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    CloseSelf();
}

// The timer isn't restarted here: with AutoCloseInterim at 2000, a text that replaces another at
// 1500 stays for the remaining 500.
void CornerPopoverScreen::OnRelay(const OpenCornerPopoverEvent& relay) {
    if (_popupContainer)
        _popupContainer->SetActive(true);
    if (_messageText)
        _messageText->SetText(relay.Message);
}

void CornerPopoverScreen::CloseSelf() {
    // A tap and the timer can both arrive here; the second one finds the flag set and returns.
    if (_closed)
        return;
    _closed = true;
    UIScreen::CloseSelf();
}

void CornerPopoverScreen::Dispose() {
    _listeners.RemoveAll();
}

}  // namespace gorvane
