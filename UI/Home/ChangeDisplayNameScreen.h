#pragma once
// The trainer-name popup: the player chooses the account's display name, which home and the
// other players see. Home opens it by force while the account has no display name; the profile
// opens it from its change-name button. A refused change shows the server's reason and keeps the
// popup open; a successful one raises RefreshUserAccount and closes it.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Math.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Tasks/Task.h"
#include "Platform/UI/InputField.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"
#include "UI/Core/UIScreen.h"

namespace gorvane {

class IAccountData;
class IInventoryData;

class ChangeDisplayNameScreen : public UIScreen {
public:
    // Lengths count UTF-16 units, as the input field does.
    static constexpr int DISPLAY_NAME_MAX_CHARS = 16;
    static constexpr const char* DISPLAY_NAME_MAX_CHARS_EXCEEDED =
        "This Trainer name has {0} Characters, The Limit is {1} Characters";
    static constexpr const char* NAME_TAG_AVAILABLE = "Name tags Available: {0}";
    static constexpr const char* NameTagItem = "nameTag";

    // Editor data.
    std::shared_ptr<ui::Label> _responseText;
    std::shared_ptr<ui::InputField> _displayNameInputField;
    std::shared_ptr<ui::Label> _nameTagsAvailableText;
    std::shared_ptr<ui::Button> _confirmButton, _closeButton;
    engine::Color _higherThanLimitColor{1.0f, 0.35f, 0.35f, 1.0f};

    void Setup() override;
    void Dispose() override;
    void CloseSelf() override { UIScreen::CloseSelf(); }

    void HandleCloseButtonClick();
    void HandleConfirmButtonClick();
    void HandleDisplayNameCharChanged(const std::string& text);
    tasks::Task<void> ChangeUserDisplayName(std::string displayName);
    tasks::Task<void> FetchNameTagsAvailable();

private:
    std::shared_ptr<ui::Graphic> InputBackground() const;

    engine::Color _normalColorDisplayName = engine::Color::White();
    std::shared_ptr<IAccountData> _userDatabaseService;
    std::shared_ptr<IInventoryData> _inventoryData;
    services::EventBus* _eventService = nullptr;
    services::ListenerSet _eventHandles;
};

}  // namespace gorvane
