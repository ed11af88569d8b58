#pragma once
// The player's notifications from the game server: those pushed live over the realtime socket
// (kept in arrival order and announced with ReceivedNotificationEvent) and those the server
// stores, listed on request. One instance per login.
#include <memory>
#include <string>
#include <vector>

#include "Platform/GameServer/Records.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class INotificationService {
public:
    using NotificationList = std::shared_ptr<const std::vector<gameserver::Notification>>;

    virtual ~INotificationService() = default;

    // Every notification the server stores for the player, oldest first, page by page. The
    // flag is not used. A failed request fails the call.
    virtual tasks::Task<NotificationList> FetchNotifications(bool sortOldFirst) = 0;
    // Starts removing the notification `id`: from the server when `deleteFromServer`, then from
    // the notifications received live. Returns at once; may be called on any thread.
    virtual void DeleteNotification(std::string id, bool deleteFromServer) = 0;
    // Ends the instance: its socket callback, listeners and locator entry.
    virtual void Dispose() = 0;
};

}  // namespace gorvane
