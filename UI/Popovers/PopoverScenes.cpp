/*
 * Builds the object trees of the four message popovers in code and registers the builders under
 * their scene names. Each builder creates a root through AddRoot, hangs panels, buttons and labels
 * below it, and stores in the screen's fields those parts that the screen's Setup and OnRelay
 * later use. Captions that stay fixed are written here and not stored.
 */
#include "UI/Popovers/PopoverScenes.h"

#include <string>

#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/ScreenSceneParts.h"
#include "UI/Popovers/MessagePopovers.h"

namespace gorvane {

namespace {

using engine::GameObject;

using namespace scene_parts;

// The screen's root: a canvas above the screens with its group and input receiver.
template <class S>
std::shared_ptr<S> AddRoot(std::string_view name, int sortingOrder) {
    auto screen = AddScreenRoot<S>(std::string(name));
    // Relies on AddScreenRoot having put a canvas on the root; the two calls below use it
    // directly.
    auto canvas = screen->gameObject()->template GetComponent<ui::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    canvas->SetOverrideSorting(true);
    return screen;
}

}  // namespace

void BuildErrorPopover(engine::Scene&) {
    auto screen =
        AddRoot<ErrorPopoverScreen>(PopoverScenes::ErrorPopover, PopoverScenes::SortingOrder);
    // Three of the four popovers get this shield. The corner notice goes without, because the
    // screen below it must keep taking input.
    screen->gameObject()->AddComponent<ui::PointerShield>();
    GameObject& root = *screen->gameObject();
    // A button and not a plain object, since a tap beside the panel also closes the error popover.
    screen->_background = AddButton(root, "Background");
    auto panel = Child(root, "Panel");
    screen->_messageText = AddLabel(*panel, "Message");
    screen->_closeButton = AddButton(*panel, "CloseButton");
    screen->_tryAgainButton = AddButton(*panel, "TryAgainButton");
    AddLabel(*screen->_tryAgainButton->gameObject(), "Text", "TRY AGAIN");
}

void BuildConfirmationPopover(engine::Scene&) {
    auto screen = AddRoot<ConfirmationPopoverScreen>(PopoverScenes::ConfirmationPopover,
                                                     PopoverScenes::SortingOrder);
    screen->gameObject()->AddComponent<ui::PointerShield>();
    GameObject& root = *screen->gameObject();
    // A plain child here, unlike the error popover's background: a tap beside the panel must not
    // count as an answer.
    Child(root, "Background");
    auto panel = Child(root, "Panel");
    screen->_titleText = AddLabel(*panel, "Title");
    screen->_messageText = AddLabel(*panel, "Message");
    screen->_closeButton = AddButton(*panel, "CloseButton");
    screen->_noButton = AddButton(*panel, "NoButton");
    AddLabel(*screen->_noButton->gameObject(), "Text", "CANCEL");
    screen->_yesButton = AddButton(*panel, "YesButton");
    // Stored, unlike the CANCEL label, because OnRelay writes the request's caption or the default
    // into it.
    screen->_yesText = AddLabel(*screen->_yesButton->gameObject(), "Text");
}

void BuildSimplePopover(engine::Scene&) {
    auto screen =
        AddRoot<SimplePopoverScreen>(PopoverScenes::SimplePopover, PopoverScenes::SortingOrder);
    screen->gameObject()->AddComponent<ui::PointerShield>();
    GameObject& root = *screen->gameObject();
    // The backdrop is wired to CloseSelf in the screen's Setup, just like the two buttons in the
    // panel.
    screen->_fadeButton = AddButton(root, "Fade");
    auto panel = Child(root, "Panel");
    screen->_messageText = AddLabel(*panel, "Message");
    screen->_okButton = AddButton(*panel, "OkButton");
    AddLabel(*screen->_okButton->gameObject(), "Text", "OK");
    screen->_closeButton = AddButton(*panel, "CloseButton");
}

// Sorted at 101, one above the other popovers' 100, so a notice stays visible over an open message
// or question.
void BuildCornerPopover(engine::Scene&) {
    auto screen =
        AddRoot<CornerPopoverScreen>(PopoverScenes::CornerPopover, PopoverScenes::SortingOrder + 1);
    GameObject& root = *screen->gameObject();
    screen->_containerButton = AddButton(root, "Container");
    // The container is the button's own object, so hiding it in Setup removes the tap target as
    // well as the text.
    screen->_popupContainer = screen->_containerButton->gameObjectPtr();
    screen->_messageText = AddLabel(*screen->_popupContainer, "Message");
    screen->_mission = Child(*screen->_popupContainer, "Mission");
}

// The names must match the ones the screens are opened by, so both sides should take them from
// PopoverScenes.
void RegisterPopoverScenes(engine::SceneManager& scenes) {
    scenes.Register(std::string(PopoverScenes::ErrorPopover), BuildErrorPopover);
    scenes.Register(std::string(PopoverScenes::ConfirmationPopover), BuildConfirmationPopover);
    scenes.Register(std::string(PopoverScenes::SimplePopover), BuildSimplePopover);
    scenes.Register(std::string(PopoverScenes::CornerPopover), BuildCornerPopover);
}

}  // namespace gorvane
