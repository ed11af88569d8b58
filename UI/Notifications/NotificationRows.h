#pragma once
// The rows of the notification inbox. Every row carries a NotificationContentTemplate (through
// INotificationContentTemplate): a title, a description and an accept button. Accepting a row
// runs its on-dismiss action (change-log rows open their notes) and, unless the row is
// persistent, raises NotificationAcceptedEvent, on which the inbox removes the row, the
// notification service deletes the notification and the mail service claims its mail.
#include <functional>
#include <memory>
#include <string>

#include "Backend/Types/NotificationType.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/EventBus.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Selectable.h"

namespace gorvane {

using OnDismissClick = std::function<void(const std::string& version)>;

class INotificationContentTemplate {
public:
    virtual ~INotificationContentTemplate() = default;
    virtual const std::string& Id() const = 0;
    // `icon`: an image whose sprite becomes the row's icon (none: the icon stays). Empty
    // `mailId` or `version`: none.
    virtual void Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
                       std::string description, NotificationType type, std::string mailId,
                       std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
                       OnDismissClick onDismissButtonClick, std::string version,
                       bool isPersistant) = 0;
};

class NotificationContentTemplate : public engine::Component, public INotificationContentTemplate {
public:
    // Editor data.
    std::shared_ptr<ui::Image> _icon;
    std::shared_ptr<ui::Label> _title;
    std::shared_ptr<ui::Label> _description;
    std::shared_ptr<ui::Button> _acceptButton;
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;

    const std::string& Id() const override { return _id; }
    NotificationType Type() const { return _type; }
    const std::string& MailId() const { return _mailId; }
    bool IsPersistant() const { return _isPersistant; }

    void Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
               std::string description, NotificationType type, std::string mailId,
               std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
               OnDismissClick onDismissButtonClick, std::string version,
               bool isPersistant) override;

    void HandleAcceptButtonClick();

protected:
    services::EventBus* _eventService = nullptr;
    std::uint64_t _busGeneration = 0;  // the bus above, told apart from a later one
    OnDismissClick onDismissButtonClick;
    std::string _id;
    NotificationType _type{};
    std::string _mailId;
    std::string _version;
    bool _isPersistant = false;
};

// Information and claim rows: the reward's icon and quantity; change-log rows read "Open".
class NotificationInfo : public NotificationContentTemplate {
public:
    static constexpr const char* OpenText = "Open";

    std::shared_ptr<ui::Image> _itemIcon;
    std::shared_ptr<ui::Label> _itemText;
    std::shared_ptr<ui::Label> _buttonText;
    std::shared_ptr<engine::Sprite> _changeLogSprite;

    void Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
               std::string description, NotificationType type, std::string mailId,
               std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
               OnDismissClick onDismissButtonClick, std::string version,
               bool isPersistant) override;
};

// Request rows: never persistent and without on-dismiss action; the reject button does nothing.
class NotificationRequest : public NotificationContentTemplate {
public:
    std::shared_ptr<ui::Button> _rejectButton;

    void Setup(std::string id, std::shared_ptr<ui::Image> icon, std::string title,
               std::string description, NotificationType type, std::string mailId,
               std::shared_ptr<engine::Sprite> itemIcon, std::string quantity,
               OnDismissClick onDismissButtonClick, std::string version,
               bool isPersistant) override;

    void HandleRejectButtonClick() {}
};

}  // namespace gorvane
