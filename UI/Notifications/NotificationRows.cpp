/*
 * Fills notification rows and reacts to their buttons. The base Setup stores the row's identity
 * and wires the accept button; the two derived kinds call it first and then add an item display or
 * a reject button. A click on accept later reads the stored fields, so Setup must have run before
 * the row is used.
 */
#include "UI/Notifications/NotificationRows.h"

#include <utility>

#include "Audio/ButtonAudioPlayer.h"
#include "Backend/Events/ChatEvents.h"

namespace gorvane {

void NotificationContentTemplate::Setup(std::string id, std::shared_ptr<ui::Image> icon,
                                        std::string title, std::string description,
                                        NotificationType type, std::string mailId,
                                        std::shared_ptr<engine::Sprite>, std::string,
                                        OnDismissClick onDismiss, std::string version,
                                        bool isPersistant) {
    _eventService = services::EventBus::Current();
    // The generation is remembered so that a later click reaches only the bus this row was set up
    // with; if IfCurrent gives null for it, no event is sent.
    _busGeneration = _eventService ? _eventService->Generation() : 0;
    onDismissButtonClick = std::move(onDismiss);
    _id = std::move(id);
    _type = type;
    _isPersistant = isPersistant;
    if (!mailId.empty())
        _mailId = std::move(mailId);
    if (!version.empty())
        _version = std::move(version);
    if (icon && _icon)
        _icon->SetSprite(icon->sprite());
    if (_title)
        _title->SetText(std::move(title));
    if (_description)
        _description->SetText(std::move(description));
    if (_acceptButton) {
        std::weak_ptr<NotificationContentTemplate> weak =
            std::static_pointer_cast<NotificationContentTemplate>(shared_from_this());
        AddButtonSounds::SetupButtonAudio(_acceptButton, UIAudioNames::ConfirmButtonClick, [weak] {
            // A pointer that still locks is not enough, since an engine object can be marked
            // destroyed while someone holds it.
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->HandleAcceptButtonClick();
        });
    }
    if (_canvasGroup) {
        _canvasGroup->SetInteractable(true);
        _canvasGroup->SetAlpha(1);
    }
}

void NotificationContentTemplate::HandleAcceptButtonClick() {
    if (onDismissButtonClick)
        onDismissButtonClick(_version);
    // A persistent row only reports its version to the callback; other rows go on to the accepted
    // event.
    if (_isPersistant)
        return;
    if (services::EventBus* bus = services::EventBus::IfCurrent(_busGeneration))
        bus->Invoke(NotificationAcceptedEvent(json::Text(_id), _type, json::Text(_mailId)));
}

void NotificationInfo::Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
                             std::string description, NotificationType type, std::string mailId,
                             std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
                             OnDismissClick onDismiss, std::string version, bool isPersistant) {
    // Taken before the call below moves version away, after which its content could no longer be
    // relied on. Item icon and quantity are passed without a move because they are used further
    // down.
    const bool hasVersion = !version.empty();
    NotificationContentTemplate::Setup(std::move(id), std::move(icon), std::move(title),
                                       std::move(description), type, std::move(mailId), itemIcon,
                                       quantity, std::move(onDismiss), std::move(version),
                                       isPersistant);
    if (itemIcon && _itemIcon)
        _itemIcon->SetSprite(itemIcon);
    if (_itemText)
        _itemText->SetText(std::move(quantity));
    if (hasVersion) {
        if (_buttonText)
            _buttonText->SetText(OpenText);
        // Comes after the item icon was set, so the change-log picture wins for rows with a
        // version.
        if (_changeLogSprite && _itemIcon)
            _itemIcon->SetSprite(_changeLogSprite);
    }
}

void NotificationRequest::Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
                                std::string description, NotificationType type, std::string mailId,
                                std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
                                OnDismissClick, std::string, bool) {
    // The dismiss callback, version and persistent flag given by the caller are dropped. With
    // nullptr and false, accepting a request skips the callback and goes straight to the event.
    NotificationContentTemplate::Setup(
        std::move(id), std::move(icon), std::move(title), std::move(description), type,
        std::move(mailId), std::move(itemIcon), std::move(quantity), nullptr, std::string(), false);
    if (_rejectButton) {
        std::weak_ptr<NotificationRequest> weak =
            std::static_pointer_cast<NotificationRequest>(shared_from_this());
        Hold(_rejectButton->onClick.AddListener([weak] {
            if (auto self = weak.lock())
                self->HandleRejectButtonClick();
        }));
    }
}

}  // namespace gorvane
