// The notification service: live notifications from the socket's receive thread, listing,
// deletion and its lifetime.
#include <atomic>
#include <condition_variable>
#include <thread>

#include "Backend/Events/ChatEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/NotificationSystem.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Unobserved.h"
#include "app/LoginServices.h"
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// The listeners record what the service raises on the bus, while `socket` lets a test watch the
// raw delivery beside it. The thread that builds the fixture also runs the test body, so its id
// stands for the main thread.
class NotificationSystemTest : public testing::ServerPlayerDataTest {
protected:
    NotificationSystemTest() : mainThread(std::this_thread::get_id()) {
        // The notification is copied out of the event. `received` and `receivedOnMain` grow
        // together, so index i in both describes the same delivery.
        listeners.Add<ReceivedNotificationEvent>([this](const ReceivedNotificationEvent& e) {
            received.push_back(*e.Notification);
            receivedOnMain.push_back(std::this_thread::get_id() == mainThread);
        });
        listeners.Add<CornerPopoverEvent>(
            [this](const CornerPopoverEvent& e) { corners.push_back(e.Message.Str()); });
    }
    // The service is disposed while its socket still exists, and the socket is closed after it.
    // Nobody waits for the close, hence Forget.
    ~NotificationSystemTest() override {
        if (notifications)
            notifications->Dispose();
        if (socket)
            socket->CloseAsync().Forget();
    }

    // Signs in, connects a socket and starts the service the way a login does.
    void StartNotifications() {
        // The socket is connected before the login event hands it over, so the service never
        // starts on an unconnected one. The service is then fetched from the locator, which also
        // proves that the event registered it.
        session = Run(client->AuthenticateDeviceAsync(kDevice));
        socket = client->NewSocket();
        Run(socket->ConnectAsync(session, true, 30));
        auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
        app::InstallLoginServices({"NotificationSystem"});
        bus().Invoke(AfterLoginEvent{client, session, socket, account});
        notifications = std::dynamic_pointer_cast<NotificationSystem>(
            services::GetService<INotificationService>());
        ASSERT_TRUE(notifications);
    }

    // Lets the receive thread deliver and the main thread take the work.
    void Deliver(std::size_t expected) {
        // `expected` is the total since the test began, as `received` is never cleared: after two
        // deliveries, one more needs Deliver(3). The second Settle gives surplus notifications
        // time to arrive, so an exact size check can catch them.
        Settle([&] { return received.size() >= expected; }, 300);
        Settle();
    }

    // The code stands inside the content as well as in SendNotification's own argument; callers
    // pass the same number to both.
    static std::string Content(int code) {
        return Json{{"type", 101}, {"Code", code}, {"persistent", true}}.dump();
    }

    std::thread::id mainThread;
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<NotificationSystem> notifications;
    std::vector<gameserver::Notification> received;
    std::vector<bool> receivedOnMain;
    std::vector<std::string> corners;
};

TEST_F(NotificationSystemTest, ALiveNotificationReachesListenersOnTheMainThreadOnly) {
    StartNotifications();
    // Starts as true so that the check for false fails if the handler never runs. Both values are
    // atomic because the receive thread writes them while the test reads them.
    std::atomic<bool> rawOnMain{true};
    std::atomic<int> raw{0};
    socket->ReceivedNotification().Add([&](const gameserver::Notification&) {
        rawOnMain = std::this_thread::get_id() == mainThread;
        ++raw;
    });

    // The codes are 1, 3 and 1. All three reach `received`, but only the two with code 1 raise a
    // corner popover, so `corners` holds the first and the third subject.
    server->SendNotification(userId, "Level up!", Content(1), 1);
    server->SendNotification(userId, "A gift", Content(3), 3);
    server->SendNotification(userId, "", Content(1), 1);
    Deliver(3);

    EXPECT_EQ(raw.load(), 3);
    EXPECT_FALSE(rawOnMain.load()) << "the socket delivers on its receive thread";
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(receivedOnMain, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(received[0].Subject, "Level up!");
    EXPECT_EQ(corners, (std::vector<std::string>{"Level up!", ""}))
        << "informational notifications only, an empty subject too";
    ASSERT_EQ(notifications->ApiNotifications()->size(), 3u);
    EXPECT_EQ(notifications->ApiNotifications()->at(1).Subject, "A gift");
    EXPECT_TRUE(logs.Contains("file: NotificationSystem:68  HandleReceivedNotification: "));
}

// A realtime channel whose server pushes scripted envelopes from a thread of its own.
class ScriptedChannel : public gameserver::IRealtimeChannel {
public:
    // Close joins the thread first, because destroying a std::thread that is still joinable ends
    // the program.
    ~ScriptedChannel() override { Close(); }
    void SetCallbacks(Callbacks callbacks) override { _callbacks = std::move(callbacks); }
    // Opens at once and ignores the request, so connecting a socket over this channel needs no
    // server.
    tasks::Task<void> ConnectAsync(gameserver::RealtimeConnectRequest) override {
        _open = true;
        return tasks::CompletedTask();
    }
    // Outgoing envelopes are dropped; the script covers the receiving side alone.
    void Send(std::string) override {}
    void Close() override {
        if (_thread.joinable())
            _thread.join();
        _open = false;
    }
    bool IsOpen() const override { return _open; }

    // Delivers `envelope` on the channel's receive thread and waits until it has been handled.
    void Push(std::string envelope) {
        // Assigning to a std::thread that is still joinable would end the program, so an earlier
        // one is joined first.
        if (_thread.joinable())
            _thread.join();
        _thread = std::thread([this, envelope = std::move(envelope)] {
            if (_callbacks.received)
                _callbacks.received(envelope);
        });
        // The join covers the received callback only. Work which that callback passes on to the
        // main thread is still waiting when Push returns, so a test has to settle before it looks.
        _thread.join();
    }

private:
    Callbacks _callbacks;
    std::thread _thread;
    bool _open = false;
};

TEST_F(NotificationSystemTest, ANotificationThatCannotBeReadIsLoggedAndDroppedAlone) {
    session = Run(client->AuthenticateDeviceAsync(kDevice));
    auto channel = std::make_shared<ScriptedChannel>();
    auto scripted = gameserver::CreateSocket(channel);
    Run(scripted->ConnectAsync(session, false, 30));
    // Provide is called directly, without a login event, because the service must be given the
    // scripted socket. This path works without an account.
    notifications = std::dynamic_pointer_cast<NotificationSystem>(
        NotificationSystem::Provide(client, session, scripted, nullptr));

    // `code` is a Json value and not an int, so that an item can carry the string "one" where a
    // number belongs.
    auto item = [](const std::string& id, const std::string& content, Json code = 1) {
        return Json{{"Id", id}, {"Subject", "s-" + id}, {"Content", content}, {"Code", code}};
    };
    // Three ways to be unreadable: content that is not JSON, a record whose Code is a string, and
    // content that is valid JSON but an array instead of an object. The good item comes last, so
    // it arrives only if none of the failures stops the batch.
    const Json batch{
        {"Op", gameserver::rt::kNotifications},
        {"Body",
         {{"Notifications",
           Json::array({item("bad-content", "{not json"), item("bad-record", "{}", "one"),
                        item("array", "[1,2]"), item("good", "{\"type\":101}")})}}}};
    channel->Push(batch.dump());
    Settle();

    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Id, "good");
    EXPECT_EQ(corners, std::vector<std::string>{"s-good"});
    EXPECT_EQ(notifications->ApiNotifications()->size(), 1u);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "dropped notification bad-content"));
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "dropped notification array"));
}

TEST_F(NotificationSystemTest, ListingFollowsTheCacheableCursorUntilAnEmptyPage) {
    StartNotifications();
    auto none = Run(notifications->FetchNotifications(true));
    EXPECT_TRUE(none->empty());
    // An empty first page ends the listing, so one request is enough here.
    EXPECT_EQ(transport->Requests(gameserver::ops::kNotificationList).size(), 1u);
    EXPECT_FALSE(logs.Contains("Subject "));

    for (int i = 0; i < 230; ++i)
        server->SendNotification(userId, "n" + std::to_string(i), Content(2), 2);
    Deliver(230);
    // The first listing's request is removed, so the four pages counted below belong to the second
    // listing.
    transport->Clear();
    auto all = Run(notifications->FetchNotifications(true));
    ASSERT_EQ(all->size(), 230u);
    EXPECT_EQ(all->front().Subject, "n0");
    EXPECT_EQ(all->back().Subject, "n229");
    auto pages = transport->Requests(gameserver::ops::kNotificationList);
    ASSERT_EQ(pages.size(), 4u) << "100, 100, 30 and an empty page";
    for (const auto& page : pages)
        EXPECT_EQ(Json::parse(page.Body)["Limit"], 100);
    // The live deliveries alone make up 230; had the listing been added, it would be 460.
    EXPECT_EQ(notifications->ApiNotifications()->size(), 230u) << "the received list is not read";
    EXPECT_TRUE(logs.Contains("Subject n229 content "));

    SetUnreachable(true);
    // The failure reaches the caller through the returned task.
    EXPECT_NE(FailureOf(notifications->FetchNotifications(true)), "");
    EXPECT_TRUE(errors.empty()) << "nothing goes to the shared error path";
}

TEST_F(NotificationSystemTest, DeletionRemovesFromTheServerThenFromTheReceivedList) {
    StartNotifications();
    const std::string first = server->SendNotification(userId, "one", Content(2), 2);
    const std::string second = server->SendNotification(userId, "two", Content(2), 2);
    Deliver(2);

    // Locally only: nothing is sent.
    notifications->DeleteNotification(first, false);
    Settle();
    EXPECT_EQ(notifications->ApiNotifications()->size(), 1u);
    EXPECT_TRUE(transport->Requests(gameserver::ops::kNotificationDelete).empty());

    // Accepted in the inbox: deleted on the server too.
    bus().Invoke(NotificationAcceptedEvent(second, NotificationType::ItemReward, {}));
    // The server is asked first and the list changes after its answer, so an empty list means that
    // the whole deletion is done.
    Settle([&] { return notifications->ApiNotifications()->empty(); });
    EXPECT_TRUE(notifications->ApiNotifications()->empty());
    EXPECT_TRUE(logs.Contains("file: NotificationSystem:50 infoEvent: ItemReward"));
    auto left = Run(client->ListNotificationsAsync(session, 10));
    ASSERT_EQ(left.Notifications.size(), 1u);
    EXPECT_EQ(left.Notifications[0].Id, first);

    // An id never received live: the server delete is still sent.
    transport->Clear();
    bus().Invoke(NotificationAcceptedEvent(first, NotificationType::NewMessage, {}));
    // `first` has already left the received list, so no change there could show progress; the wait
    // is for the request itself.
    Settle([&] { return !transport->Requests(gameserver::ops::kNotificationDelete).empty(); });
    Settle();
    EXPECT_EQ(Json::parse(transport->Requests(gameserver::ops::kNotificationDelete)[0].Body)["Ids"],
              Json::array({first}));

    // A failed server delete keeps the entry; the removal may start on any thread.
    const std::string third = server->SendNotification(userId, "three", Content(2), 2);
    // Three deliveries in total, though the received list now holds just the new one.
    Deliver(3);
    // Compared as a difference, so failures counted before this point do not matter.
    const std::size_t failures = tasks::UnobservedFailureCount();
    SetUnreachable(true);
    std::thread other([&] { notifications->DeleteNotification(third, true); });
    // The join shows only that the call has returned; the deletion it started runs on until
    // Settle.
    other.join();
    Settle();
    EXPECT_EQ(notifications->ApiNotifications()->size(), 1u);
    // The test drops whatever DeleteNotification gives back, so its error turns up as one more
    // unobserved failure.
    EXPECT_EQ(tasks::UnobservedFailureCount(), failures + 1);
}

TEST_F(NotificationSystemTest, AfterLogoutNothingReachesTheServiceAndItLeavesTheLocator) {
    StartNotifications();
    bus().Invoke(AfterLogoutEvent{});
    EXPECT_TRUE(notifications->IsDisposed());
    EXPECT_FALSE(services::GetService<INotificationService>());

    // The server still sends after the logout; what counts is that neither the listeners nor the
    // popovers hear of it.
    server->SendNotification(userId, "late", Content(1), 1);
    Settle();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(corners.empty());
    bus().Invoke(NotificationAcceptedEvent("x", NotificationType::NewMessage, {}));
    Settle();
    // The accepted event must not lead to a delete request once the service is disposed.
    EXPECT_TRUE(transport->Requests(gameserver::ops::kNotificationDelete).empty());
}

}  // namespace
}  // namespace gorvane
