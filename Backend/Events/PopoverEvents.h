#pragma once
// Bus events of the shared error path and the popover requests. None is
// locked: any service may report.
#include <functional>
#include <utility>

#include "Platform/Json/Types.h"

namespace gorvane {

// The kind of a confirmation's confirm button; its member name is the
// button's text.
GORVANE_JSON_ENUM(ConfirmationPopover, CONFIRM = 0, SELECT = 1)

// A server call failed: the error popover shows the message and runs the
// retry (when there is one) once the player closes it.
struct ResponseErrorEvent {
    json::Text ErrorMessage;
    bool IsConnectedToInternet = false;
    std::function<void()> ErrorCallback;  // may be empty
};

struct SimplePopoverEvent {
    json::Text Message;
};

// A short corner notice.
struct CornerPopoverEvent {
    json::Text Message;
    bool IsMission = false;
};

// A yes/no question; the answer goes to OnConfirm.
struct ConfirmationEvent {
    json::Text Title;
    json::Text Message;
    std::function<void(bool)> OnConfirm;
    ConfirmationPopover ConfirmButton = ConfirmationPopover::CONFIRM;

    ConfirmationEvent(json::Text message, std::function<void(bool)> onConfirm,
                      ConfirmationPopover confirmButton, json::Text title = {})
        : Title(std::move(title)),
          Message(std::move(message)),
          OnConfirm(std::move(onConfirm)),
          ConfirmButton(confirmButton) {}
};

// Nothing raises it.
struct RestartGameEvent {
    bool Success = false;
    json::Text matchId;
};

}  // namespace gorvane
