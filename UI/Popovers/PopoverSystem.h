#pragma once
// The popover service, a scene system of the first scene (its object is kept
// across scene loads). Every popover is a screen of its own, opened additively
// through the screen manager without the loading overlay. Per kind the service
// decides whether a popover may open now, keeps the last opened popover of the
// kind until that popover closes itself, and hands the content over by raising
// the kind's relay event once the screen has been set up (or the request was
// refused: then an open popover of the kind takes the new content).
//
// Requests come through IPopoverService or as the bus events
// ResponseErrorEvent, ConfirmationEvent, SimplePopoverEvent and
// CornerPopoverEvent. One error popover shows at a time; while it is open (or
// opening) further errors only update it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"
#include "UI/Popovers/IPopoverService.h"
#include "core/Core/SceneSystem.h"
#include "core/UI/IUIScreen.h"
#include "core/UI/ScreenData.h"

namespace gorvane {

class PopoverSystem : public SceneSystem,
                      public IPopoverService,
                      public services::ScopedService<PopoverSystem> {
public:
    static constexpr std::string_view CheckConnectionMessage = "Check your internet connection!";

    // Editor data: the screen of each kind.
    std::shared_ptr<ScreenData> _errorPopoverScreenData;
    std::shared_ptr<ScreenData> _confirmPopoverScreenData;
    std::shared_ptr<ScreenData> _simplePopoverScreenData;
    std::shared_ptr<ScreenData> _cornerPopoverScreenData;
    std::shared_ptr<ScreenData> _itemPopoverScreenData;
    std::shared_ptr<ScreenData> _itemSelectPopoverScreenData;

    void Setup() override;
    // Removes the listeners and leaves the locator (if it still holds this service).
    void Dispose() override { ScopedService::Dispose(); }

    void OpenItemPopover(std::string itemId) override;
    void OpenSelectItemPopover() override;
    void OpenErrorPopover(std::string message, std::function<void()> onClosePopover) override;
    void OpenConfirmationPopover(std::string message, std::function<void(bool)> onConfirmation,
                                 std::string confirmButton = "CONFIRM",
                                 std::string title = {}) override;

    // Closes the item popover (or stamina-item chooser) when the answer is yes.
    void HandleOnConfirmation(bool answer);

    // State, for the shell's tests and diagnostics.
    bool HasToOpenErrorPopover() const { return _hasToOpenErrorPopover; }
    const std::shared_ptr<IUIScreen>& ErrorPopoverScreen() const { return _errorPopoverScreen; }
    const std::shared_ptr<IUIScreen>& ConfirmationPopoverScreen() const {
        return _confirmationPopoverScreen;
    }
    const std::shared_ptr<IUIScreen>& SimplePopoverScreen() const { return _simplePopoverScreen; }
    const std::shared_ptr<IUIScreen>& CornerPopoverScreen() const { return _cornerPopoverScreen; }
    const std::shared_ptr<IUIScreen>& ItemPopoverScreen() const { return _itemPopoverScreen; }

private:
    enum class Kind { Error, Confirmation, Simple, Corner, Item, SelectItem };
    static constexpr int KindCount = 6;

    // The content of one request.
    struct Request {
        std::string message;
        std::string title;
        std::string confirmButton;
        std::string itemId;
        std::function<void()> onClose;
        std::function<void(bool)> onConfirmation;
    };

    // The handlers attached to a popover screen: its own close and its destruction (another
    // screen's close walk, a scene unload), so every way it ends reaches the service.
    struct Attachment {
        Kind kind;
        std::weak_ptr<IUIScreen> screen;
        services::Subscription close;
        tasks::CancellationRegistration destroyed;
    };

    void StartOpening(Kind kind, Request request);
    tasks::Task<void> OpenAsync(Kind kind, Request request);
    bool IsRefused(Kind kind) const;
    void Relay(Kind kind, Request& request);
    std::shared_ptr<ScreenData> DataOf(Kind kind) const;
    std::shared_ptr<IUIScreen>& ReferenceOf(Kind kind);
    void AttachCloseHandler(Kind kind, const std::shared_ptr<IUIScreen>& screen);
    void OnPopoverClosed(Kind kind, const std::shared_ptr<IUIScreen>& screen);
    // Forgets the popovers that ended without telling (destroyed), re-arming their gates.
    void ForgetEndedPopovers();

    bool _hasToOpenErrorPopover = true;
    std::shared_ptr<IUIScreen> _errorPopoverScreen;
    std::shared_ptr<IUIScreen> _confirmationPopoverScreen;
    std::shared_ptr<IUIScreen> _simplePopoverScreen;
    std::shared_ptr<IUIScreen> _cornerPopoverScreen;
    std::shared_ptr<IUIScreen> _itemPopoverScreen;
    std::vector<Attachment> _attachments;
};

}  // namespace gorvane
