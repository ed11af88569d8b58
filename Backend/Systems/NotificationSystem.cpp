#include "Backend/Systems/NotificationSystem.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Json/Enum.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane {

namespace {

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

void NotificationSystem::Setup() {
    services::EventBus* bus = services::EventBus::Current();
    if (!bus)
        return;
    bus->Subscribe<AfterLoginEvent>(&NotificationSystem::HandleAfterLoginEvent);
}

void NotificationSystem::HandleAfterLoginEvent(const AfterLoginEvent& e) {
    // The login's delivery must not fail because of this service.
    try {
        services::RegisterService<INotificationService>(
            Provide(e.Client, e.Session, e.Socket, e.Account));
    } catch (const std::exception& failure) {
        log::Error("NotificationSystem: the notification service could not start: {}",
                   failure.what());
    }
}

std::shared_ptr<INotificationService> NotificationSystem::Provide(
    std::shared_ptr<gameserver::IClient> client, std::shared_ptr<gameserver::ISession> session,
    std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::Account> account) {
    auto system = std::make_shared<NotificationSystem>(std::move(client), std::move(session),
                                                       std::move(socket), std::move(account));
    system->Initialize();
    return system;
}

NotificationSystem::NotificationSystem(std::shared_ptr<gameserver::IClient> client,
                                       std::shared_ptr<gameserver::ISession> session,
                                       std::shared_ptr<gameserver::ISocket> socket,
                                       std::shared_ptr<gameserver::Account> account)
    : _eventService(services::EventBus::Current()),
      _client(std::move(client)),
      _session(std::move(session)),
      _socket(std::move(socket)),
      _account(std::move(account)),
      _apiNotifications(std::make_shared<std::vector<gameserver::Notification>>()) {}

NotificationSystem::~NotificationSystem() {
    // Never leave the socket calling into a freed service.
    if (_socket && _socketListener)
        _socket->ReceivedNotification().Remove(_socketListener);
}

void NotificationSystem::Initialize() {
    std::weak_ptr<NotificationSystem> weak = weak_from_this();
    if (services::EventBus* bus = Bus()) {
        _eventHandles.push_back(bus->Subscribe<AfterLogoutEvent>([weak](const AfterLogoutEvent&) {
            if (auto self = weak.lock())
                self->Dispose();
        }));
        _eventHandles.push_back(
            bus->Subscribe<NotificationAcceptedEvent>([weak](const NotificationAcceptedEvent& e) {
                if (auto self = weak.lock())
                    self->HandleNotificationAccepted(e);
            }));
    }
    if (_socket)
        _socketListener = _socket->ReceivedNotification().Add(
            [weak](const gameserver::Notification& notification) {
                if (auto self = weak.lock())
                    self->OnSocketNotification(notification);
            });
}

services::EventBus* NotificationSystem::Bus() const {
    return services::EventBus::IfCurrent(_eventService);
}

void NotificationSystem::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    if (_socket && _socketListener)
        _socket->ReceivedNotification().Remove(_socketListener);
    _socketListener = 0;
    if (services::EventBus* bus = Bus())
        for (const auto& handle : _eventHandles)
            bus->Remove(handle);
    _eventHandles.clear();
    services::ClearServiceIfMine<INotificationService>(this);
}

// ---- live notifications -------------------------------------------------------------------

void NotificationSystem::OnSocketNotification(const gameserver::Notification& notification) {
    // Receive thread: nothing here touches the service's state.
    tasks::Scheduler* scheduler = tasks::Scheduler::Current();
    if (!scheduler)
        return;
    // Work already handed over still runs after a disposal.
    scheduler->Post([self = shared_from_this(), notification] {
        self->HandleReceivedNotification(notification);
    });
}

void NotificationSystem::HandleReceivedNotification(const gameserver::Notification& notification) {
    if (!HasReadableContent(notification)) {
        LogDropped(notification);
        return;
    }
    _apiNotifications->push_back(notification);
    services::EventBus* bus = Bus();
    if (bus)
        bus->Invoke(
            ReceivedNotificationEvent{std::make_shared<gameserver::Notification>(notification)},
            &_eventKey);
    log::Info("file: NotificationSystem:68  HandleReceivedNotification: " +
              NotificationText(notification));
    if (notification.Code == InfoCode && bus)
        bus->Invoke(CornerPopoverEvent{notification.Subject, false});
}

bool NotificationSystem::HasReadableContent(const gameserver::Notification& notification) {
    return nlohmann::json::parse(notification.Content, nullptr, false).is_object();
}

// ---- listing ------------------------------------------------------------------------------

tasks::Task<INotificationService::NotificationList> NotificationSystem::FetchNotifications(bool) {
    if (!_client)
        throw std::runtime_error("There is no game-server client");
    auto notifications = std::make_shared<std::vector<gameserver::Notification>>();
    tasks::Task<gameserver::NotificationList> first =
        _client->ListNotificationsAsync(_session, PageLimit, std::string());
    gameserver::NotificationList page = co_await first;
    while (true) {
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
    DeleteNotificationAsync(std::move(id), deleteFromServer).Forget();
}

tasks::Task<void> NotificationSystem::DeleteNotificationAsync(std::string id,
                                                              bool deleteFromServer) {
    co_await tasks::SwitchToMainThread();
    if (deleteFromServer) {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        std::vector<std::string> ids{id};
        tasks::Task<void> request = _client->DeleteNotificationsAsync(_session, std::move(ids));
        // A failure ends the removal here: the notification stays in the received list.
        co_await request;
    }
    auto found = std::find_if(_apiNotifications->begin(), _apiNotifications->end(),
                              [&](const gameserver::Notification& n) { return n.Id == id; });
    if (found != _apiNotifications->end())
        _apiNotifications->erase(found);
}

void NotificationSystem::HandleNotificationAccepted(const NotificationAcceptedEvent& e) {
    const std::string_view name = json::EnumName(e.Type);
    log::Info(
        "file: NotificationSystem:50 infoEvent: " +
        (name.empty() ? std::to_string(static_cast<std::int32_t>(e.Type)) : std::string(name)));
    // A mail's notification stays until the mail service has claimed the mail: deleting it
    // first would lose the reward when the claim fails.
    if (!e.MailId.Str().empty())
        return;
    DeleteNotification(e.Id.Str(), true);
}

}  // namespace gorvane
