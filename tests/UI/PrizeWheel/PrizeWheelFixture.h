/*
 * Runs the prize wheel's client code against an embedded server within one process. The
 * constructor creates the server, installs the wheel's handlers and adds an account; a test then
 * fills the catalogue and calls SignIn(), which opens the session and socket and registers the
 * services. Prizes and offers are written twice, to the server's storage and to the client's
 * catalogue double, so both sides agree without a download. Server calls finish while frames are
 * stepped and deliveries awaited, so tests wait through Run(), Fails() or Settle() instead of
 * blocking on a task.
 */
#pragma once
// A world with an embedded game server that runs the wheel's handlers, a signed-in player with
// a connected socket, the player data service on it, an authentication service that hands out
// the socket, and a catalogue with the wheel's prizes and offers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Gameplay/MonsterPersistence/IMonsterPersistence.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/WheelRpcs.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/CatalogueDoubles.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/MonsterDoubles.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

using Json = nlohmann::json;

class SocketAuthentication : public IdleAuthenticationService {
public:
    // Null until SignIn(), which the fixture's destructor relies on to tell whether there is a
    // socket to close.
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return socket; }
};

class WheelCatalogue : public CatalogueDouble {
public:
    // Both tables start empty and not null, so AddPrize() and AddOffer() can insert at once.
    std::shared_ptr<json::OrderedMap<std::string, PrizeDbo>> prizes = Empty<PrizeDbo>();
    std::shared_ptr<json::OrderedMap<std::string, OfferDbo>> offers = Empty<OfferDbo>();
    View<PrizeDbo> FetchPrizes() override { return prizes; }
    View<OfferDbo> FetchOffers() override { return offers; }
};

class PrizeWheelTest : public WorldTest {
protected:
    // The server options and the client's endpoint must use the same key, so both take it from
    // here.
    static constexpr const char* kKey = "prize-wheel-key";
    // Links the account added in the constructor to the sign-in, which authenticates by this
    // device id.
    static constexpr const char* kDevice = "prize-wheel-device";

    PrizeWheelTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::TestServerOptions(kKey))) {
        WheelRpcs::Install(*server);
        // The client is given the embedded server's transport, so the server has to exist first.
        client = gameserver::CreateClient(gameserver::Endpoint{"http", "127.0.0.1", 7350, kKey},
                                          server->Transport());
        gameserver::embedded::NewAccount account;
        account.Username = "ines";
        account.DeviceIds = {kDevice};
        userId = server->AddAccount(account);
    }

    ~PrizeWheelTest() override {
        // A destructor cannot await the close, so the task is let go and a few frames are run for
        // it while the server and the world are still alive.
        if (authentication->socket)
            authentication->socket->CloseAsync().Forget();
        Settle(5);
    }

    // Signs in, connects the socket and registers the services the wheel's screen takes.
    void SignIn() {
        // The order matters: the socket connects with the session, the account is read with it,
        // and the user database needs client, session and account. Run() throws if one of these
        // calls fails, so nothing is registered after a failed sign-in.
        session = Run(client->AuthenticateDeviceAsync(kDevice));
        authentication->socket = client->NewSocket();
        Run(authentication->socket->ConnectAsync(session, true, 30));
        // A snapshot of the account at this moment, so a wallet set before SignIn() is part of it.
        auto fetched = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
        userDatabase = std::make_shared<UserDatabaseSystem>(client, session, fetched);
        locator().Register<IAuthenticationService>(authentication);
        RegisterUserData(locator(), userDatabase);
        locator().Register<IGlobalDatabaseService>(catalogue);
        locator().Register<IMonsterPersistence>(roster);
    }

    // A catalogue object of the system user (readable by every player unless `secret`).
    void WriteCatalogue(const std::string& collection, const std::string& key, const Json& value,
                        bool secret = false) {
        gameserver::WriteStorageObject object;
        object.Collection = collection;
        object.Key = key;
        // Storage holds the value as JSON text, not as a JSON object.
        object.Value = value.dump();
        object.PermissionRead =
            secret ? gameserver::ReadPermission::NoRead : gameserver::ReadPermission::PublicRead;
        // Players may not write the object, whether it is secret or not.
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(gameserver::kSystemUserId, object);
    }

    // A prize on the server (with what it grants) and in the client's catalogue.
    void AddPrize(const std::string& key, int slice, const std::string& name, const Json& rewards,
                  int weight = 1) {
        // The prize is split over two collections under one key: the slice and name are public,
        // while the weight and rewards are written as secret. A client that reads storage can
        // therefore show the wheel but not see the odds.
        WriteCatalogue(WheelRpcs::PrizesCollection, key,
                       Json{{"key", key}, {"slice", slice}, {"name", name}});
        WriteCatalogue(WheelRpcs::RewardsCollection, key,
                       Json{{"key", key}, {"weight", weight}, {"rewards", rewards}}, true);
        // The client's copy carries the public fields alone. A repeated key replaces the earlier
        // prize here.
        PrizeDbo prize;
        prize.Key = key;
        prize.Slice = slice;
        prize.Name = name;
        catalogue->prizes->insert_or_assign(key, prize);
    }

    void AddOffer(int id, int cost, int amount) {
        // The type doubles as the storage key and the catalogue key, so id 3 gives "offer-3" in
        // all three places and each id names one offer.
        const std::string type = "offer-" + std::to_string(id);
        WriteCatalogue(WheelRpcs::OffersCollection, type,
                       Json{{"id", id}, {"cost", cost}, {"type", type}, {"amount", amount}});
        OfferDbo offer;
        offer.Id = id;
        offer.Cost = cost;
        offer.Type = type;
        offer.Amount = amount;
        catalogue->offers->insert_or_assign(type, offer);
    }

    // Reads the server's account, not the client's copy, so it shows what the server has really
    // booked.
    Json Wallet() const { return Json::parse(server->FindAccount(userId)->Wallet); }
    void SetWallet(const Json& wallet) { server->SetWallet(userId, wallet.dump()); }

    // Replaces an RPC with one that counts its calls and answers `answer` (none: fails with a
    // server error).
    std::shared_ptr<std::vector<std::string>> Script(const std::string& rpcId,
                                                     std::optional<std::string> answer) {
        // Shared by the handler and the test, since the handler stays registered after this method
        // returns. Its size is the number of calls.
        auto payloads = std::make_shared<std::vector<std::string>>();
        server->RegisterRpc(
            rpcId,
            [payloads, answer](const gameserver::embedded::RpcContext&,
                               const std::string& payload) -> std::optional<std::string> {
                // Recorded before the answer is chosen, so calls that fail are counted too.
                payloads->push_back(payload);
                if (!answer)
                    throw gameserver::ApiResponseException(gameserver::ErrorKind::Internal,
                                                           "The wheel is broken.");
                return answer;
            });
        return payloads;
    }

    // Each round runs a frame and then waits for the server's deliveries, so what arrives is
    // handled in the following frame. Use it when there is no condition to wait for, such as to
    // show that nothing more happens.
    void Settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) {
            Step();
            server->WaitForDelivery();
        }
    }
    // Returns false when the condition is still unmet after maxFrames, so the caller has to check
    // the result.
    bool SettleUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return RunUntilDelivered(*server, done, maxFrames);
    }
    // Result() rethrows the task's own failure, so a failed call ends the test with its real
    // error; a task that does not finish gives the separate error thrown here.
    template <class T>
    T Run(const tasks::Task<T>& task) {
        if (!SettleUntil([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        return task.Result();
    }
    // Whether the task ends in failure.
    template <class T>
    bool Fails(const tasks::Task<T>& task) {
        // The wait stays outside the try block, so a task that hangs throws and is not mistaken
        // for one that failed.
        if (!SettleUntil([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        try {
            task.Result();
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }
    // Overload for tasks without a value; being no template, it is preferred for Task<void>.
    // Result() is still called, because it rethrows a failure.
    void Run(const tasks::Task<void>& task) {
        if (!SettleUntil([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        task.Result();
    }

    // Declared first among these members and so destroyed last, after the client, session and user
    // database that work with it.
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<gameserver::ISession> session;
    std::string userId;
    std::shared_ptr<SocketAuthentication> authentication = std::make_shared<SocketAuthentication>();
    std::shared_ptr<UserDatabaseSystem> userDatabase;
    std::shared_ptr<WheelCatalogue> catalogue = std::make_shared<WheelCatalogue>();
    std::shared_ptr<IdleMonsterPersistence> roster = std::make_shared<IdleMonsterPersistence>();
};

}  // namespace gorvane::testing
