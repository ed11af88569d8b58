/*
 * Runs the chat service against a server in the same process, with every frame stepped by the
 * test. The constructor builds server, transport and client and adds the player, so a test can add
 * users and history before StartChat signs in and announces the login. Run and Settle then drive
 * all asynchronous work: they step frames and wait for the server's deliveries until a task or a
 * condition is done. What a test stores or refuses for the start-up has to be set before
 * StartChat, because that call already runs the first frames.
 */
#pragma once
// A world with an embedded game server, a signed-in player with a connected socket, and the
// chat service started the way a login starts it. The client's transport counts the channel
// listings per channel and can refuse one of them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Chat/ChatSystem.h"
#include "Backend/Chat/IChatService.h"
#include "Backend/Events/SessionEvents.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Services/ServiceLocator.h"
#include "app/LoginServices.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Hands requests on to the inner transport, except for the one listing it is told to refuse. The
// mutex guards the counts and the refusal rule, which SendAsync shares with the methods the tests
// call.
class ChatTransport : public gameserver::ITransport {
public:
    explicit ChatTransport(std::shared_ptr<gameserver::ITransport> inner)
        : _inner(std::move(inner)) {}

    tasks::Task<gameserver::TransportResponse> SendAsync(
        gameserver::TransportRequest request) override {
        if (request.Operation == gameserver::ops::kChannelMessages) {
            const auto body = nlohmann::json::parse(request.Body);
            const std::string channel = body.value("ChannelId", std::string());
            std::lock_guard lock(_mutex);
            // Counted before the refusal is decided, so a refused listing counts too. With
            // RefuseListing(id, 2) the first listing passes, the second is refused and a third
            // would pass again.
            const int count = ++_listings[channel];
            if (channel == _refusedChannel && count == _refusedListing)
                return Refuse();
        }
        // The lock ended with the block above, so it is not held while the inner transport works.
        return _inner->SendAsync(std::move(request));
    }
    std::shared_ptr<gameserver::IRealtimeChannel> NewRealtimeChannel() override {
        return _inner->NewRealtimeChannel();
    }

    int Listings(const std::string& channelId) const {
        std::lock_guard lock(_mutex);
        // Uses find, since operator[] would add an entry for a channel nobody listed and so raise
        // ChannelsListed.
        auto found = _listings.find(channelId);
        return found == _listings.end() ? 0 : found->second;
    }
    std::size_t ChannelsListed() const {
        std::lock_guard lock(_mutex);
        // Counts distinct channels, however often each was listed.
        return _listings.size();
    }
    // The `listing`-th listing of `channelId` (from 1) is refused by the server.
    void RefuseListing(std::string channelId, int listing) {
        // There is one rule at a time: a second call replaces the first.
        std::lock_guard lock(_mutex);
        _refusedChannel = std::move(channelId);
        _refusedListing = listing;
    }

private:
    // Answers with an error status instead of throwing, so the client meets the refusal as a
    // server's answer and not as a broken connection.
    static tasks::Task<gameserver::TransportResponse> Refuse() {
        co_return gameserver::TransportResponse{
            500, R"({"code": 13, "message": "The history is not available."})"};
    }

    std::shared_ptr<gameserver::ITransport> _inner;
    mutable std::mutex _mutex;
    std::map<std::string, int> _listings;
    std::string _refusedChannel;
    // Counts start at 1, so 0 matches no listing and nothing is refused until RefuseListing is
    // called.
    int _refusedListing = 0;
};

class ChatTest : public WorldTest {
public:
    static constexpr const char* kServerKey = "chat-test-key";
    static constexpr const char* kDevice = "device-of-wren";

    ChatTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::ServerOptions::ForTests(kServerKey))) {
        // The client gets the wrapper and not the server's own transport, otherwise its listings
        // would go uncounted.
        transport = std::make_shared<ChatTransport>(server->Transport());
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, kServerKey}, transport);
        gameserver::embedded::NewAccount account;
        account.Username = "wren";
        account.DeviceIds = {kDevice};
        // The player exists before any sign-in because AddUser and AddHistory need its id.
        userId = server->AddAccount(account);
    }

    ~ChatTest() override {
        // The service is disposed while its socket is still open. The close is not awaited, so the
        // Settle at the end gives it frames to finish in.
        if (chat)
            chat->Dispose();
        if (socket)
            socket->CloseAsync().Forget();
        Settle();
    }

    // A user of the world; `friendship` 0 a friend, 1 a request sent to it, 2 one received.
    std::string AddUser(const std::string& name, int friendship = 0) {
        gameserver::embedded::NewAccount account;
        account.Username = name;
        const std::string id = server->AddAccount(account);
        // Any other value, such as -1, leaves the new user without a relation to the player.
        if (friendship == 0)
            server->SetFriendship(userId, id, true);
        else if (friendship == 1)
            server->SetFriendship(userId, id, false);
        else if (friendship == 2)
            server->SetFriendship(id, userId, false);
        return id;
    }

    // `count` stored messages from `senderId` in its direct channel with the player.
    std::string AddHistory(const std::string& senderId, int count) {
        // The two ids are put in text order, so both sides get the same channel: users "a" and "b"
        // share "4.a.b." whoever sends. This computed id is what a count of 0 returns; otherwise
        // the server's own answer replaces it.
        std::string channel =
            "4." + std::min(senderId, userId) + "." + std::max(senderId, userId) + ".";
        for (int i = 0; i < count; ++i)
            channel = server->AddDirectMessage(
                senderId, userId, nlohmann::json{{"content", "m" + std::to_string(i)}}.dump());
        return channel;
    }

    void SignIn() {
        // Each step needs the one before: the socket connects with the session, and the account is
        // read with it.
        session = Run(client->AuthenticateDeviceAsync(kDevice));
        socket = client->NewSocket();
        Run(socket->ConnectAsync(session, true, 30));
        account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
    }

    // Signs in and starts the service the way a login does; lets its start-up run.
    void StartChat() {
        SignIn();
        app::InstallLoginServices({"ChatSystem"});
        // The login event brings the service into being, so the services are installed before it
        // and the lookup comes after it.
        bus().Invoke(AfterLoginEvent{client, session, socket, account});
        chat = std::dynamic_pointer_cast<ChatSystem>(services::GetService<IChatService>());
        ASSERT_TRUE(chat);
        Settle();
    }

    // With a condition, checks it before each frame and once more after the last, and returns
    // whether it held. Without one, runs 31 frames (i from 0 to 30) and returns true, which gives
    // work with no visible end time to finish.
    bool Settle(const std::function<bool()>& done = nullptr, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done && done())
                return true;
            Step();
            server->WaitForDelivery();
            if (!done && i >= 30)
                return true;
        }
        return done ? done() : true;
    }

    template <class T>
    T Run(const tasks::Task<T>& task) {
        // A task still open after 600 frames ends the test with an exception instead of hanging
        // it.
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        return task.Result();
    }
    void Run(const tasks::Task<void>& task) {
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        task.Result();
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the
    // fixture's references to the transport, client and socket that depend on it.
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<ChatTransport> transport;
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<gameserver::Account> account;
    std::shared_ptr<ChatSystem> chat;
    std::string userId;
};

}  // namespace gorvane::testing
