#pragma once
// Bus events of the chat, the friends and the notifications. None is locked.
#include <memory>
#include <utility>
#include <vector>

#include "Backend/Types/NotificationType.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/Json/Types.h"

namespace gorvane {

// Opens the chat window on a channel.
struct StartChatEvent {
    json::Text ChannelId;
    json::Text UserName;
    json::Text AvatarId;
    json::Text DisplayName;
};

// The player picked another chat.
struct ChatChangeChatEvent {
    json::Text ChatId;
    json::Text ChatName;
    json::Text OtherUserAvatar;
    json::Text DisplayName;
};

struct AddFriendEvent {
    json::Text UserId;
};

// A friend request was accepted.
struct AddFriendToChannelsEvent {
    std::shared_ptr<gameserver::User> User;
};

struct RefuseFriendRequestEvent {
    std::shared_ptr<gameserver::User> User;
};

// The users found by a search.
struct ChatSearchUsersEvent {
    std::vector<std::shared_ptr<gameserver::User>> Users;
};

struct ResetActiveScreenEvent {};

// Nothing raises or hears it.
struct ChatReceivedMessageEvent {};

// The socket delivered a notification.
struct ReceivedNotificationEvent {
    std::shared_ptr<gameserver::Notification> Notification;
};

// Base of the notification answers; not raised as such.
struct NotificationBaseEvent {
    json::Text Id;  // the notification's id

    explicit NotificationBaseEvent(json::Text id) : Id(std::move(id)) {}
};

// The player accepted a notification (its notification is then deleted).
struct NotificationAcceptedEvent : NotificationBaseEvent {
    NotificationType Type{};
    json::Text MailId;

    NotificationAcceptedEvent(json::Text id, NotificationType type, json::Text mailId)
        : NotificationBaseEvent(std::move(id)), Type(type), MailId(std::move(mailId)) {}
};

// Nothing raises or hears it.
struct NotificationRequestEvent : NotificationBaseEvent {
    using NotificationBaseEvent::NotificationBaseEvent;
};

}  // namespace gorvane
