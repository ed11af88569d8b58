#pragma once
// The two connection buttons of the battle HUD: giving up the match after a
// confirmation, and restoring a lost connection by re-authenticating.
#include <memory>

#include "Platform/Services/EventBus.h"
#include "Platform/UI/Selectable.h"
#include "UI/Popovers/ConfirmationPopoverButton.h"

namespace gorvane {

class QuitBattleButton : public engine::Component {
public:
    // Editor data: a leave-match confirmation button.
    std::shared_ptr<ConfirmationPopoverButton> _confirmationPopoverButton;

    void HandleConfirmPopoverButton(bool confirmed);

protected:
    void Start() override;
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    // Off for good: the quit was confirmed or the match is over.
    void Close();

    services::ListenerSet _eventHandles;
    bool _closed = false;
};

class RefreshConnectionButton : public engine::Component {
public:
    std::shared_ptr<ui::Button> _button;

protected:
    void Start() override;
    void OnDestroy() override { _eventHandles.RemoveAll(); }

private:
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
