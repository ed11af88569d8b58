#pragma once
// The relay events of the popover service: raised only by it, right after a
// popover screen has been set up (or the request was refused), and heard by
// every open popover screen of their kind, which then shows the content.
#include <functional>
#include <string>

namespace gorvane {

struct OpenErrorPopoverEvent {
    std::string Message;
    std::function<void()> OnConfirm;  // may be empty
};

struct OpenConfirmationPopoverEvent {
    std::string Title;
    std::string Message;
    std::function<void(bool)> OnConfirmation;  // may be empty
    std::string ConfirmButton;
};

struct OpenSimplePopoverEvent {
    std::string Message;
};

struct OpenCornerPopoverEvent {
    std::string Message;
};

// Also heard by the DNA editing screen, which answers with the monster it shows.
struct OpenItemPopoverEvent {
    std::string Id;
};

}  // namespace gorvane
