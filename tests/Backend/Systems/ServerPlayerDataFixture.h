/*
 * Tests the player data service against a real server object in the same process, with time under
 * the test's control. The constructor sets the clocks, installs the handlers, adds one account and
 * subscribes to the events, but does not sign in. A test first stores the data it needs, then
 * starts the service, and drives each task with Run or FailureOf, which step frames until it ends.
 * Results can be checked from three sides: the events collected here, the requests the recorder
 * kept, and what the server has stored. The session clock is set through a free function, so the
 * destructor has to reset it.
 */
#pragma once
// A world with an embedded game server that runs the player-data RPC handlers, a signed-in
// player and the player data service built on the player's session. The client's transport is
// wrapped by a recorder, so tests see every request the service sends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Wire.h"
#include "Platform/Services/EventBus.h"
#include "Server/AccountRpcs.h"
#include "Server/InventoryRpcs.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

using Json = nlohmann::json;

// Passes requests on to the embedded server's transport and keeps each one.
class RecordingTransport : public gameserver::ITransport {
public:
    explicit RecordingTransport(std::shared_ptr<gameserver::ITransport> inner)
        : _inner(std::move(inner)) {}

    tasks::Task<gameserver::TransportResponse> SendAsync(
        gameserver::TransportRequest request) override {
        {
            // The inner block releases the lock before the request is sent on, so a slow or
            // re-entrant send cannot hold it. The request is copied here because the call below
            // moves it away.
            std::lock_guard lock(_mutex);
            _requests.push_back(request);
        }
        return _inner->SendAsync(std::move(request));
    }
    // Only SendAsync is recorded; traffic on a realtime channel does not show up in Requests.
    std::shared_ptr<gameserver::IRealtimeChannel> NewRealtimeChannel() override {
        return _inner->NewRealtimeChannel();
    }

    // Returns copies in the order they were sent, so the result stays valid after Clear or further
    // sends.
    std::vector<gameserver::TransportRequest> Requests(const std::string& operation) const {
        std::lock_guard lock(_mutex);
        std::vector<gameserver::TransportRequest> found;
        for (const auto& request : _requests)
            if (request.Operation == operation)
                found.push_back(request);
        return found;
    }
    // The RPC requests for `rpcId`, as their bodies.
    std::vector<Json> Rpcs(const std::string& rpcId) const {
        std::vector<Json> found;
        // Requests takes the lock itself and has released it when it returns. Holding the lock
        // here as well would be an error, as std::mutex is not recursive.
        for (const auto& request : Requests(gameserver::ops::kRpc)) {
            // Parsing throws when a body is not JSON, which fails the calling test. A body without
            // an "Id" counts as having an empty one and so does not match a named RPC.
            Json body = Json::parse(request.Body);
            if (body.value("Id", std::string()) == rpcId)
                found.push_back(std::move(body));
        }
        return found;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _requests.clear();
    }

private:
    std::shared_ptr<gameserver::ITransport> _inner;
    // Mutable so that the const method Requests can lock it.
    mutable std::mutex _mutex;
    std::vector<gameserver::TransportRequest> _requests;
};

class ServerPlayerDataTest : public WorldTest {
protected:
    // The server is created with this key and the client's endpoint carries the same one.
    static constexpr const char* kServerKey = "player-data-test-key";
    static constexpr const char* kDevice = "device-of-the-player";

    ServerPlayerDataTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::TestServerOptions(kServerKey))) {
        // The session clock and the server's clock both come from the one manual clock, in seconds
        // and in milliseconds, so moving it moves both sides together.
        gameserver::SetSessionClock(clock.Seconds());
        server->SetClock(clock.Milliseconds());
        InventoryRpcs::Install(*server);
        AccountRpcs::Install(*server);
        // The client gets the recorder and not the server's own transport; handing it the latter
        // would leave Requests and Rpcs empty.
        transport = std::make_shared<RecordingTransport>(server->Transport());
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, kServerKey}, transport);

        gameserver::embedded::NewAccount account;
        account.Username = "mira";
        account.DeviceIds = {kDevice};
        account.Wallet = R"({"gvt": 30000, "credits": 500, "nrg": 10})";
        // The returned id is the default owner in Store and the account that ServerWallet and
        // ServerStack look up.
        userId = server->AddAccount(account);

        // Subscribed before any service exists, so events from its first loads are collected too.
        // StartServiceSettled throws those away; StartService keeps them.
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e.ErrorMessage.Str()); });
        listeners.Add<ItemStacksChangedEvent>(
            [this](const ItemStacksChangedEvent& e) { stackEvents.push_back(e.ItemStacks); });
        listeners.Add<UpdateWalletEvent>(
            [this](const UpdateWalletEvent& e) { walletEvents.push_back(e.GVT); });
        listeners.Add<UpdateUserReservedPotEvent>(
            [this](const UpdateUserReservedPotEvent& e) { potEvents.push_back(e.LootPotType); });
    }

    ~ServerPlayerDataTest() override {
        if (service)
            service->Dispose();
        listeners.RemoveAll();
        // Puts an empty clock back, because the manual clock it came from is a member and ends
        // with this fixture.
        gameserver::SetSessionClock({});
    }

    // Signs the player in and starts the service (its first loads included) on that session.
    void StartService() {
        session = Run(client->AuthenticateDeviceAsync(kDevice));
        auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
        service = std::dynamic_pointer_cast<UserDatabaseSystem>(
            UserDatabaseSystem::Provide(client, session, account));
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(service);
    }

    // Starts the service and lets its first loads finish.
    void StartServiceSettled() {
        StartService();
        Settle();
        // Everything the first loads caused is dropped, requests included, so a test that starts
        // this way sees only the effects of its own calls.
        errors.clear();
        stackEvents.clear();
        walletEvents.clear();
        potEvents.clear();
        transport->Clear();
    }

    // Steps frames, letting the sockets deliver between them, until `done` (or a few frames).
    bool Settle(const std::function<bool()>& done = nullptr, int maxFrames = 600) {
        // With a condition, it is tested before each step, so a task that has already ended costs
        // no frame. Without one, the loop returns after the step with i equal to 10, which makes
        // 11 frames.
        for (int i = 0; i < maxFrames; ++i) {
            if (done && done())
                return true;
            Step();
            server->WaitForDelivery();
            if (!done && i >= 10)
                return true;
        }
        // Tests the condition once more, since the last frame may have fulfilled it. Without a
        // condition, a maxFrames below 11 ends here and still counts as settled.
        return done ? done() : true;
    }

    template <class T>
    T Run(const tasks::Task<T>& task) {
        // A stuck task throws, so the test ends here and never reads the result of an unfinished
        // task.
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        return task.Result();
    }

    // The failure of a task that must fail ("" when it succeeded or did not end).
    template <class T>
    std::string FailureOf(const tasks::Task<T>& task) {
        if (!Settle([&] { return task.IsCompleted(); }))
            return "";
        try {
            // Result throws the failure of a failed task, and its text is what the caller
            // compares.
            task.Result();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Writes an object of the player the way the server keeps it (read only for the player).
    void Store(const std::string& collection, const std::string& key, const std::string& value,
               const std::string& owner = {}) {
        // An empty owner means the signed-in player. Only objects of the system user are readable
        // by everyone: StoreCatalogue writes that way, while StoreStack leaves the owner empty and
        // gets owner-only reading.
        gameserver::WriteStorageObject object;
        object.Collection = collection;
        object.Key = key;
        object.Value = value;
        object.PermissionRead = owner == gameserver::kSystemUserId
                                    ? gameserver::ReadPermission::PublicRead
                                    : gameserver::ReadPermission::OwnerRead;
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(owner.empty() ? userId : owner, object);
    }
    void StoreCatalogue(const std::string& collection, const std::string& key,
                        const std::string& value) {
        Store(collection, key, value, gameserver::kSystemUserId);
    }
    void StoreStack(const std::string& itemId, std::uint32_t quantity) {
        // The item id is both the key and the "targetId" inside the value. ServerStack searches by
        // the latter, so StoreStack("nameTag", 3) is read back as 3.
        Store("ItemStacks", itemId, Json{{"targetId", itemId}, {"quantity", quantity}}.dump());
    }

    // The player's stored wallet.
    Json ServerWallet() const { return Json::parse(server->FindAccount(userId)->Wallet); }
    // How many of `itemId` the server says the player owns.
    std::uint32_t ServerStack(const std::string& itemId) const {
        // Reads the server's storage directly, past the client and the service. The result is 0
        // both for an item without a stack and for a stack without a quantity.
        for (const auto& object : server->ListStorage("ItemStacks", userId)) {
            Json value = Json::parse(object.Value);
            if (value.value("targetId", std::string()) == itemId)
                return value.value("quantity", 0u);
        }
        return 0;
    }

    void SetUnreachable(bool unreachable) {
        // Starts from default faults, so each call also clears other faults set before; false
        // makes the server reachable again.
        gameserver::embedded::FaultMode faults;
        faults.Unreachable = unreachable;
        server->SetFaults(faults);
    }

    // Declared first, so it is built before the server and destroyed after it.
    gameserver::embedded::ManualClock clock;
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<RecordingTransport> transport;
    std::shared_ptr<gameserver::IClient> client;
    std::string userId;
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<UserDatabaseSystem> service;

    services::ListenerSet listeners;
    // The four lists below keep events in order of arrival and grow until a test or
    // StartServiceSettled clears them.
    std::vector<std::string> errors;
    std::vector<std::shared_ptr<const IUserDatabaseService::ItemStackMap>> stackEvents;
    std::vector<std::int32_t> walletEvents;
    std::vector<LootPotType> potEvents;
};

}  // namespace gorvane::testing
