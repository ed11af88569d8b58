/*
 * Lets the player type a display name, checks its length and sends it to the account service.
 * Setup connects the buttons and the input field, then starts a separate read of the name tag
 * count, which only fills a label. Typing recolours the field's background, while confirming runs
 * ChangeUserDisplayName, which repeats the length check before it calls the service. The
 * asynchronous steps are started with Spawn, so the click handlers return without waiting for an
 * answer.
 */
#include "UI/Home/ChangeDisplayNameScreen.h"

#include <exception>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAccountData.h"
#include "Backend/Services/IInventoryData.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Strings.h"
#include "Platform/UI/Graphic.h"

namespace gorvane {

void ChangeDisplayNameScreen::Setup() {
    UIScreen::Setup();
    _eventService = services::EventBus::Current();
    _userDatabaseService = services::GetService<IAccountData>();
    _inventoryData = services::GetService<IInventoryData>();
    // Without one of these the screen stays unconnected: no button or input listener is added and
    // no name tags are read.
    if (!_eventService || !_userDatabaseService || !_inventoryData)
        return;

    // The screen owns its buttons and field, and they hold these callbacks, so a shared pointer
    // captured here would form a cycle that keeps the screen alive.
    std::weak_ptr<ChangeDisplayNameScreen> weak =
        std::static_pointer_cast<ChangeDisplayNameScreen>(shared_from_this());
    if (_closeButton)
        AddButtonSounds::SetupButtonAudio(_closeButton, UIAudioNames::CommonButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleCloseButtonClick();
        });
    if (_confirmButton)
        AddButtonSounds::SetupButtonAudio(_confirmButton, UIAudioNames::ConfirmButtonClick, [weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleConfirmButtonClick();
        });
    if (_displayNameInputField) {
        Hold(_displayNameInputField->onValueChanged.AddListener([weak](const std::string& text) {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleDisplayNameCharChanged(text);
        }));
        _displayNameInputField->SetCharacterLimit(DISPLAY_NAME_MAX_CHARS);
    }
    // The colour to return to once a too long name is shortened again.
    if (auto background = InputBackground())
        _normalColorDisplayName = background->color();

    Spawn(FetchNameTagsAvailable());
}

// Prefers the field's target graphic and falls back to an Image on the same object; null when
// there is neither, and callers then skip the colouring.
std::shared_ptr<ui::Graphic> ChangeDisplayNameScreen::InputBackground() const {
    if (!_displayNameInputField)
        return nullptr;
    if (auto graphic = _displayNameInputField->targetGraphic())
        return graphic;
    return _displayNameInputField->GetComponent<ui::Image>();
}

tasks::Task<void> ChangeDisplayNameScreen::FetchNameTagsAvailable() {
    std::shared_ptr<IInventoryData> service = _inventoryData;
    try {
        tasks::Task<IInventoryData::ReadOnlyMap<std::string, ItemStackDbo>> reading =
            service->FetchItemStacks();
        const auto stacks = co_await reading;
        // Stays 0 when there are no stacks or none for the name tag item, so the label then shows
        // "Name tags Available: 0".
        std::uint32_t quantity = 0;
        if (stacks)
            if (const ItemStackDbo* stack = stacks->TryGet(NameTagItem))
                quantity = stack->Quantity;
        if (_nameTagsAvailableText)
            _nameTagsAvailableText->SetText(text::Format(NAME_TAG_AVAILABLE, quantity));
    } catch (const std::exception& e) {
        log::Error("ChangeDisplayNameScreen: the name tags could not be read: {}", e.what());
    }
}

void ChangeDisplayNameScreen::HandleCloseButtonClick() {
    CloseSelf();
}

void ChangeDisplayNameScreen::HandleConfirmButtonClick() {
    Spawn(ChangeUserDisplayName(_displayNameInputField ? _displayNameInputField->text()
                                                       : std::string()));
}

void ChangeDisplayNameScreen::HandleDisplayNameCharChanged(const std::string& text) {
    auto background = InputBackground();
    if (!background)
        return;
    // Exactly 16 units still gets the normal colour, 17 the warning colour. A character outside
    // the basic plane, such as most emoji, counts as two, so eight of them fill the limit.
    const bool tooLong = text::Utf16Length(text) > static_cast<std::size_t>(DISPLAY_NAME_MAX_CHARS);
    background->SetColor(tooLong ? _higherThanLimitColor : _normalColorDisplayName);
}

tasks::Task<void> ChangeDisplayNameScreen::ChangeUserDisplayName(std::string displayName) {
    const std::size_t length = text::Utf16Length(displayName);
    // A name of 17 units stops here with "This Trainer name has 17 Characters, The Limit is 16
    // Characters", and the service is not called. An empty name has length 0 and passes on to the
    // service.
    if (length > static_cast<std::size_t>(DISPLAY_NAME_MAX_CHARS)) {
        if (_responseText)
            _responseText->SetText(
                text::Format(DISPLAY_NAME_MAX_CHARS_EXCEEDED, length, DISPLAY_NAME_MAX_CHARS));
        co_return;
    }
    std::shared_ptr<IAccountData> service = _userDatabaseService;
    if (!service)
        co_return;
    tasks::Task<UserResponse> changing = service->ChangeUserDisplayName(displayName);
    const UserResponse answer = co_await changing;
    // Only a successful answer announces the change and closes the popup; otherwise it stays open
    // for another try.
    if (answer.success) {
        services::Raise(RefreshUserAccount{});
        CloseSelf();
        co_return;
    }
    // The server's reason, shown as written.
    if (_responseText)
        _responseText->SetText(ui::rich_text::Escape(answer.response.Str()));
}

void ChangeDisplayNameScreen::Dispose() {
    UIScreen::Dispose();
    _eventHandles.RemoveAll();
}

}  // namespace gorvane
