/*
 * Keeps the list of notifications received during a login, pages through those stored on the
 * server and deletes them. Provide builds the object and then attaches its listeners and socket
 * callback; from there a live notification passes the content check, joins the shared list and
 * goes out on the bus. Listings build a separate list and leave the received one alone. An
 * accepted notification re-enters through the delete path, which asks the server first and touches
 * the received list after that.
 */
#include "Backend/Systems/NotificationSystem.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Json/Document.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

namespace {

// Compact one-line JSON for the log. The replace handler turns invalid UTF-8 into the replacement
// character; the default handler would throw, and a badly encoded notification would then break
// off its handling at the log line.
std::string NotificationText(const gameserver::Notification& notification) {
    return nlohmann::json(notification)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LogDropped(const gameserver::Notification& notification) {
    log::Warning(
        "NotificationSystem: dropped notification {} (\"{}\"): its content is not a "
        "JSON object",
        notification.Id, notification.Subject);
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<INotificationService> NotificationSystem::Provide(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::Account> account) {
    auto system = std::make_shared<NotificationSystem>(std::move(client), std::move(session),
                                                       std::move(socket), std::move(account));
    // Runs after make_shared because shared_from_this and weak_from_this do not work inside a
    // constructor: no shared owner exists yet.
    system->Initialize();
    return system;
}

// The received list is allocated here and never replaced, so ApiNotifications hands out the live
// vector: a holder sees later arrivals, deletions and clears.
NotificationSystem::NotificationSystem(std::shared_ptr<gameserver::IClient> client,
                                       std::shared_ptr<gameserver::ISession> session,
                                       std::shared_ptr<gameserver::ISocket> socket,
                                       std::shared_ptr<gameserver::Account> account)
    : _client(std::move(client)),
      _session(std::move(session)),
      _socket(std::move(socket)),
      _account(std::move(account)),
      _apiNotifications(std::make_shared<std::vector<gameserver::Notification>>()) {}

// Without a socket the service still listens for accepted notifications, claims its slot and can
// list; just the live path is missing.
void NotificationSystem::Initialize() {
    EndWith<LoginScope>();
    Listen<NotificationAcceptedEvent>(&NotificationSystem::HandleNotificationAccepted);
    ClaimSlot<INotificationService>();
    if (!_socket)
        return;
    // Receive thread: the notification is handed to the main thread; the service is reached
    // (and held) only there.
    auto id = _socket->ReceivedNotification().Add(
        [post = Poster()](const gameserver::Notification& notification) {
            // The notification is captured by value because the posted work can run after the
            // socket's callback has returned, when the reference may no longer be valid.
            post([notification](NotificationSystem& self) {
                self.HandleReceivedNotification(notification);
            });
        });
    // Never leave the socket calling into a gone service.
    AddRelease([socket = _socket, id] { socket->ReceivedNotification().Remove(id); });
}

// ---- live notifications -------------------------------------------------------------------

void NotificationSystem::HandleReceivedNotification(const gameserver::Notification& notification) {
    if (!HasReadableContent(notification)) {
        LogDropped(notification);
        return;
    }
    // Appended before the event goes out, so a listener that reads ApiNotifications already finds
    // it. The event carries its own copy, which keeps a listener's changes out of the list.
    _apiNotifications->push_back(notification);
    services::EventBus* bus = Bus();
    if (bus)
        bus->Invoke(
            ReceivedNotificationEvent{std::make_shared<gameserver::Notification>(notification)},
            &Key());
    log::Info(logtexts::ReceivedNotification + NotificationText(notification));
    // Without a bus the notification is still listed and logged, but nothing is announced or
    // shown.
    if (notification.Code == InfoCode && bus)
        bus->Invoke(CornerPopoverEvent{notification.Subject, false});
}

// Text that does not parse gives an empty optional, and valid JSON of another kind fails the
// second test: {} passes, while [1], 5 and an empty text do not.
bool NotificationSystem::HasReadableContent(const gameserver::Notification& notification) {
    std::optional<json::Document> content = json::Document::TryParse(notification.Content);
    return content && content->IsObject();
}

// ---- listing ------------------------------------------------------------------------------

tasks::Task<INotificationService::NotificationList> NotificationSystem::FetchNotifications(bool) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    // Filled locally and returned after the last page, so a request that fails midway ends the
    // whole listing with its exception and no partial result.
    auto notifications = std::make_shared<std::vector<gameserver::Notification>>();
    tasks::Task<gameserver::NotificationList> first =
        _client->ListNotificationsAsync(_session, PageLimit, std::string());
    gameserver::NotificationList page = co_await first;
    while (true) {
        // Moving elements out leaves the vector's size as it was, so the empty test below still
        // tells whether the server sent anything. A page whose notifications were all dropped
        // therefore does not end the listing. With 250 stored and full pages, the requests bring
        // 100, 100 and 50.
        for (auto& notification : page.Notifications) {
            if (HasReadableContent(notification))
                notifications->push_back(std::move(notification));
            else
                LogDropped(notification);
        }
        // An empty page or one without a cursor is the last.
        if (page.Notifications.empty() || page.CacheableCursor.empty())
            break;
        tasks::Task<gameserver::NotificationList> next =
            _client->ListNotificationsAsync(_session, PageLimit, page.CacheableCursor);
        page = co_await next;
    }
    for (const auto& notification : *notifications)
        log::Info("Subject " + notification.Subject + " content " + notification.Content);
    co_return notifications;
}

// ---- deletion -----------------------------------------------------------------------------

void NotificationSystem::DeleteNotification(std::string id, bool deleteFromServer) {
    // Nobody awaits the task, so the caller returns at once and learns nothing of a failure.
    DeleteNotificationAsync(std::move(id), deleteFromServer).Forget();
}

tasks::Task<void> NotificationSystem::DeleteNotificationAsync(std::string id,
                                                              bool deleteFromServer) {
    // The received list has no lock; it is changed on the main thread, so a call from another
    // thread has to move there first.
    co_await tasks::SwitchToMainThread();
    if (deleteFromServer) {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        // Copies the id, since the search below still needs it after the request.
        std::vector<std::string> ids{id};
        tasks::Task<void> request = _client->DeleteNotificationsAsync(_session, std::move(ids));
        // A failure ends the removal here: the notification stays in the received list.
        co_await request;
    }
    // Removes the first match. An id known just from a listing is not in this list, and then
    // nothing happens.
    auto found = std::find_if(_apiNotifications->begin(), _apiNotifications->end(),
                              [&](const gameserver::Notification& n) { return n.Id == id; });
    if (found != _apiNotifications->end())
        _apiNotifications->erase(found);
}

void NotificationSystem::HandleNotificationAccepted(const NotificationAcceptedEvent& e) {
    // A value without a name in the enum gives an empty view; its number is logged instead, so 42
    // would appear as "42".
    const std::string_view name = json::EnumName(e.Type);
    log::Info(
        logtexts::NotificationAccepted +
        (name.empty() ? std::to_string(static_cast<std::int32_t>(e.Type)) : std::string(name)));
    // A mail's notification stays until the mail service has claimed the mail: deleting it
    // first would lose the reward when the claim fails.
    if (!e.MailId.Str().empty())
        return;
    DeleteNotification(e.Id.Str(), true);
}

}  // namespace gorvane
