#pragma once
// The notification service (INotificationService): one instance per login, created by the
// delivery of AfterLoginEvent and disposed on AfterLogoutEvent.
//
// Live notifications arrive on the socket's receive thread; the socket callback only posts the
// work to the main thread, where the notification is appended to the received list, announced
// with ReceivedNotificationEvent and logged, and an informational one (code 1) shows its
// subject as a corner notice (CornerPopoverEvent). A notification whose content is not a JSON
// object is logged and dropped, on the live path and in listings alike; the others go on.
//
// Accepting a notification in the inbox (NotificationAcceptedEvent) deletes it on the server,
// except a mail's: the mail service deletes that one once the mail was claimed.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/INotificationService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;
struct NotificationAcceptedEvent;

class NotificationSystem : public INotificationService,
                           public std::enable_shared_from_this<NotificationSystem>,
                           public services::ScopedService<NotificationSystem> {
public:
    // Notifications asked for per page of a listing.
    static constexpr int PageLimit = 100;
    // The code of informational notifications (NotificationCode INFO).
    static constexpr int InfoCode = 1;

    // A new instance with its listeners and socket callback attached.
    static std::shared_ptr<INotificationService> Provide(
        std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
        std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::Account> account);

    NotificationSystem(std::shared_ptr<gameserver::IClient> client,
                       std::shared_ptr<gameserver::ISession> session,
                       std::shared_ptr<gameserver::ISocket> socket,
                       std::shared_ptr<gameserver::Account> account);
    NotificationSystem(const NotificationSystem&) = delete;
    NotificationSystem& operator=(const NotificationSystem&) = delete;

    tasks::Task<NotificationList> FetchNotifications(bool sortOldFirst) override;
    void DeleteNotification(std::string id, bool deleteFromServer) override;
    // At the login's end: detaches the socket callback, removes the listeners and leaves the
    // locator (if it still holds this instance). The received list keeps its contents. Runs
    // once; notifications still on their way to the main thread are dropped.
    void Dispose() override { ScopedService::Dispose(); }

    // The notifications received live, in arrival order, less those deleted here.
    NotificationList ApiNotifications() const { return _apiNotifications; }
    void ClearNotifications() { _apiNotifications->clear(); }

    // Whether a notification's content can be read (a JSON object).
    static bool HasReadableContent(const gameserver::Notification& notification);

private:
    void Initialize();
    // Main thread.
    void HandleReceivedNotification(const gameserver::Notification& notification);
    void HandleNotificationAccepted(const NotificationAcceptedEvent& e);
    tasks::Task<void> DeleteNotificationAsync(std::string id, bool deleteFromServer);

    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::Account> _account;
    std::shared_ptr<std::vector<gameserver::Notification>> _apiNotifications;
};

}  // namespace gorvane
