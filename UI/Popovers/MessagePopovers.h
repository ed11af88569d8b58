#pragma once
// The four popover screens that carry text. Each is a screen in a scene of its
// own, opened by the popover service, which raises the screen's relay event
// right after the set-up; a popover leaves with CloseSelf, after which the
// screen manager disposes it and unloads its scene. Once a popover has closed,
// its buttons and a pending auto-close do nothing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

struct OpenConfirmationPopoverEvent;
struct OpenErrorPopoverEvent;
struct OpenSimplePopoverEvent;
struct OpenCornerPopoverEvent;

// A question with yes and no. It answers at most once: yes gives true, no or
// close false; closed any other way it gives no answer.
class ConfirmationPopoverScreen : public UIScreen {
public:
    static constexpr std::string_view ConfirmationText = "CONFIRMATION";
    static constexpr std::string_view ConfirmText = "CONFIRM";

    std::shared_ptr<ui::Button> _closeButton, _noButton, _yesButton;
    std::shared_ptr<ui::Label> _messageText, _titleText, _yesText;

    void Setup() override;
    void Dispose() override;

protected:
    void OnDestroy() override { Dispose(); }

private:
    void OnRelay(const OpenConfirmationPopoverEvent& relay);
    void Answer(bool answer);

    std::function<void(bool)> _onConfirm;
    bool _answered = false;
    bool _wired = false;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _listeners;
};

// A message with an optional try-again. However it is closed (close, the
// background, try-again), the relay's callback runs once it has closed.
class ErrorPopoverScreen : public UIScreen {
public:
    std::shared_ptr<ui::Button> _closeButton, _tryAgainButton, _background;
    std::shared_ptr<ui::Label> _messageText;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

protected:
    void OnDestroy() override { Dispose(); }

private:
    void OnRelay(const OpenErrorPopoverEvent& relay);

    std::function<void()> _onClose;
    bool _closed = false;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _listeners;
    std::vector<services::Subscription> _clicks;
};

// A message that closes itself after AUTO_CLOSE_TIME (frame-timed) unless
// closed first by ok, the faded backdrop or close.
class SimplePopoverScreen : public UIScreen {
public:
    static constexpr int AUTO_CLOSE_TIME = 3000;

    std::shared_ptr<ui::Button> _okButton, _fadeButton, _closeButton;
    std::shared_ptr<ui::Label> _messageText;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> AutoCloseAsync();
    void OnRelay(const OpenSimplePopoverEvent& relay);

    bool _closed = false;
    bool _wired = false;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _listeners;
};

// A short notice in a corner; the screen below keeps taking input. Closes
// after AutoCloseInterim (frame-timed) or at a tap.
class CornerPopoverScreen : public UIScreen {
public:
    static constexpr int AutoCloseInterim = 2000;

    std::shared_ptr<ui::Label> _messageText;
    std::shared_ptr<ui::Button> _containerButton;
    std::shared_ptr<engine::GameObject> _popupContainer;
    std::shared_ptr<engine::GameObject> _mission;

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override;

protected:
    void OnDestroy() override { Dispose(); }

private:
    tasks::Task<void> AutoCloseAsync();
    void OnRelay(const OpenCornerPopoverEvent& relay);

    bool _closed = false;
    bool _wired = false;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _listeners;
};

}  // namespace gorvane
