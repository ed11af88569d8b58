#pragma once
// The one place that shows popovers: small screens laid over the active one.
// Each call starts the opening and returns at once.
#include <functional>
#include <string>

namespace gorvane {

class IPopoverService {
public:
    virtual ~IPopoverService() = default;

    // The use-one-item popover for `itemId`.
    virtual void OpenItemPopover(std::string itemId) = 0;
    // The stamina-item chooser.
    virtual void OpenSelectItemPopover() = 0;
    // An error popover; `onClosePopover` (may be empty) runs when it closes.
    virtual void OpenErrorPopover(std::string message, std::function<void()> onClosePopover) = 0;
    // A yes/no popover; the answer goes to `onConfirmation`. Empty texts are
    // shown as the popover's defaults.
    virtual void OpenConfirmationPopover(std::string message,
                                         std::function<void(bool)> onConfirmation,
                                         std::string confirmButton = "CONFIRM",
                                         std::string title = {}) = 0;
};

}  // namespace gorvane
