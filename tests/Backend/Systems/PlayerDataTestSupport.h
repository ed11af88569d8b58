/*
 * Lets tests drive the player data service against a server in the same process and compare both
 * the requests it sends and the events it raises. A test first seeds accounts and storage, then
 * StartService signs in, raises the login event and lets the first loads run; data stored later is
 * missed by those loads. Requests pass through HookedTransport, which records them and can
 * replace, fail or delay an answer. The clock, the device facts and the unobserved failure hook
 * are shared state outside the fixture, so its destructor puts them back for the next test.
 */
#pragma once
// A world with an embedded game server that runs the roster handlers, a signed-in player and
// recorders of what the player data service and the catalogue raise.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/GameServer/Transport.h"
#include "Platform/Json/Json.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Unobserved.h"
#include "Server/PlayerDataHandlers.h"
#include "app/LoginServices.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Used for both the server's options and the client's endpoint, so the two cannot drift apart.
inline constexpr const char* kPlayerDataServerKey = "player-data-test-key";

// Records the error-log uploads the shared error path starts; the rest is not used.
class RecordingAuthService : public IdleAuthenticationService {
public:
    std::vector<std::string> uploads;

    // The log is recorded before the completed task is returned, so a test can look at `uploads`
    // without waiting for an answer.
    tasks::Task<std::string> SaveErrorLogsAsync(std::string errorLog) override {
        uploads.push_back(errorLog);
        return tasks::FromResult(std::string());
    }
};

// The embedded server's transport with a hook in front of it: a test may answer a request
// itself, fail it at the transport, or hold the server's answer back some frames.
class HookedTransport : public gameserver::ITransport {
public:
    // `fail` wins over `answer`, and `delayFrames` applies to both. A hook with neither still asks
    // the server and only delays what comes back.
    struct Hook {
        std::optional<gameserver::TransportResponse> answer;  // instead of the server's
        bool fail = false;                                    // TransportException
        int delayFrames = 0;                                  // extra frames before the answer
    };
    using Intercept = std::function<std::optional<Hook>(const gameserver::TransportRequest&)>;

    explicit HookedTransport(std::shared_ptr<gameserver::ITransport> inner)
        : _inner(std::move(inner)) {}

    // Empty at first, which lets everything through. Returning nullopt does the same for a single
    // request.
    Intercept intercept;
    std::vector<gameserver::TransportRequest> requests;

    tasks::Task<gameserver::TransportResponse> SendAsync(
        gameserver::TransportRequest request) override {
        // Recorded before the hook is asked, so requests that are failed or answered by a test
        // count too. The copy is needed because the request is moved on below.
        requests.push_back(request);
        std::optional<Hook> hook = intercept ? intercept(request) : std::nullopt;
        if (!hook)
            return _inner->SendAsync(std::move(request));
        // The failure is wrapped in a task instead of thrown here, so the caller meets it on
        // awaiting, as with a real transport error. The server never sees the request.
        if (hook->fail)
            return Later(tasks::Task<gameserver::TransportResponse>::FromException(
                             std::make_exception_ptr(gameserver::TransportException("hooked"))),
                         hook->delayFrames);
        if (hook->answer)
            return Later(tasks::FromResult(*hook->answer), hook->delayFrames);
        // SendAsync is called before the waiting starts, so the server can already have acted on
        // the request while the client is still without an answer.
        return Later(_inner->SendAsync(std::move(request)), hook->delayFrames);
    }
    std::shared_ptr<gameserver::IRealtimeChannel> NewRealtimeChannel() override {
        return _inner->NewRealtimeChannel();
    }

    // The requests of `operation` (and, for storage, of `collection`) sent so far.
    std::size_t Count(const std::string& operation, const std::string& collection = {}) const {
        // An empty `collection` matches everything: Count(op) counts all requests of that
        // operation, Count(op, "PlayerMail") only those naming that collection.
        std::size_t count = 0;
        for (const auto& request : requests)
            if (request.Operation == operation &&
                (collection.empty() || CollectionOf(request) == collection))
                ++count;
        return count;
    }
    static std::string CollectionOf(const gameserver::TransportRequest& request) {
        // A listing names its collection; a read names it in its object ids.
        auto body = nlohmann::json::parse(request.Body, nullptr, false);
        // The parse does not throw on bad text but gives a discarded value, which is no object
        // either, so such a body ends here with an empty name.
        if (!body.is_object())
            return {};
        if (body.contains("Collection"))
            return body.value("Collection", std::string());
        auto ids = body.find("ObjectIds");
        // Only the first id is looked at, so a read across several collections counts under the
        // first one.
        if (ids != body.end() && ids->is_array() && !ids->empty())
            return ids->front().value("Collection", std::string());
        return {};
    }
    // Gives "" for a body that is no JSON object or has no "Id", so it can be used on any request
    // without checking first.
    static std::string RpcIdOf(const gameserver::TransportRequest& request) {
        auto body = nlohmann::json::parse(request.Body, nullptr, false);
        return body.is_object() ? body.value("Id", std::string()) : std::string();
    }
    // A server error answer with `message`.
    static gameserver::TransportResponse ErrorAnswer(const std::string& message) {
        // Meant for Hook::answer: the client receives a complete response that reports an error,
        // whereas `fail` gives it no response at all.
        return {500, nlohmann::json{{"Error", {{"Code", 13}, {"Message", message}}}}.dump()};
    }

private:
    // Both parameters are taken by value because a coroutine outlives the call; references could
    // dangle after the first wait. With 0 frames the loop is skipped, and a failed `answer` throws
    // only at the last line, after the delay.
    static tasks::Task<gameserver::TransportResponse> Later(
        tasks::Task<gameserver::TransportResponse> answer, int frames) {
        for (int i = 0; i < frames; ++i)
            co_await tasks::NextFrame();
        co_return co_await answer;
    }

    std::shared_ptr<gameserver::ITransport> _inner;
};

class PlayerDataTest : public WorldTest {
protected:
    PlayerDataTest() {
        // Session times and the server's time come from the same manual clock, so moving it ages
        // both together.
        gameserver::SetSessionClock(clock.Seconds());
        server = gameserver::embedded::EmbeddedServer::Create(
            gameserver::embedded::ServerOptions::ForTests(kPlayerDataServerKey));
        server->SetClock(clock.Milliseconds());
        PlayerDataHandlers::Install(*server);
        transport = std::make_shared<HookedTransport>(server->Transport());
        // The client is given the hooked transport and not the server's own, so its requests are
        // recorded from the first one on.
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, kPlayerDataServerKey}, transport);
        auth = std::make_shared<RecordingAuthService>();
        locator().Register<IAuthenticationService>(auth);

        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e); });
        listeners.Add<ReconnectEvent>([this](const ReconnectEvent&) { ++reconnects; });
        listeners.Add<MonstersChangedEvent>(
            [this](const MonstersChangedEvent& e) { monsterEvents.push_back(e.Monsters); });
        listeners.Add<MonsterCompleteReloadEvent>(
            [this](const MonsterCompleteReloadEvent&) { ++completeReloads; });
        listeners.Add<BattleTeamsChangedEvent>(
            [this](const BattleTeamsChangedEvent& e) { teamEvents.push_back(e.BattleTeams); });
        // The hook holds `this`, so it must be taken out before the fixture is gone.
        tasks::SetUnobservedFailureHook(
            [this](const std::string& message) { unobserved.push_back(message); });
    }

    ~PlayerDataTest() override {
        // Everything that refers to this object is detached before the members are destroyed: the
        // hook and the listeners write into the vectors below, and the session clock reads
        // `clock`.
        tasks::SetUnobservedFailureHook({});
        listeners.RemoveAll();
        device::ResetDeviceFacts();
        gameserver::SetSessionClock({});
    }

    // A player who signs in by `deviceId`; gives the user id.
    std::string AddPlayer(const std::string& deviceId, const std::string& metadata = "{}",
                          const std::string& userId = {}) {
        // The player starts with 500 credits and 7 gvt, the figures wallet checks build on. The
        // same `deviceId` has to be given to SignIn later.
        gameserver::embedded::NewAccount account;
        account.UserId = userId;
        account.Username = deviceId + "-name";
        account.DeviceIds = {deviceId};
        account.Wallet = R"({"gvt":7,"credits":500})";
        account.Metadata = metadata;
        return server->AddAccount(account);
    }

    // A storage object of `owner` readable by its owner only.
    void Store(const std::string& owner, const std::string& collection, const std::string& key,
               const std::string& value) {
        gameserver::WriteStorageObject object;
        object.Collection = collection;
        object.Key = key;
        object.Value = value;
        object.PermissionRead = gameserver::ReadPermission::OwnerRead;
        object.PermissionWrite = gameserver::WritePermission::OwnerWrite;
        server->WriteStorage(owner, object);
    }

    // A catalogue object (the system user's, readable by everyone).
    void StoreCatalogue(const std::string& collection, const std::string& key,
                        const std::string& value) {
        gameserver::WriteStorageObject object;
        object.Collection = collection;
        object.Key = key;
        object.Value = value;
        object.PermissionRead = gameserver::ReadPermission::PublicRead;
        // No client may change a catalogue object, while the server's own WriteStorage used here
        // still creates it.
        object.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(gameserver::kSystemUserId, object);
    }

    // Written through the same serialiser as the real type, so the field names follow MonsterDbo
    // when it changes.
    static std::string MonsterJson(const std::string& nftId, const std::string& nickname = "Mon") {
        MonsterDbo monster;
        monster.NftId = nftId;
        monster.Nickname = nickname;
        monster.RaceId = "race-drake";
        monster.Level = 1;
        return json::ToJson(monster);
    }

    // The key "5" in `current` is the same number as the part's Layer. `original` and `available`
    // are null, so readers have to cope with missing sets.
    static std::string BodyPartJson(const std::string& skinId) {
        return R"({"current":{"5":{"Id":")" + skinId +
               R"(","Name":"skin","Description":"","Rarity":0,"Layer":5,"HexColor":["#fff"]}},)"
               R"("original":null,"available":null})";
    }

    // Stores monsters (with body parts) for `owner` and names them the in-game monsters.
    void StoreRoster(const std::string& owner, const std::vector<std::string>& nftIds) {
        // Made an array explicitly, so that an empty roster is stored as [] and not as null.
        nlohmann::json ids = nlohmann::json::array();
        for (const auto& id : nftIds) {
            // The object keys carry the prefix while the id list does not: for "a" both objects
            // are stored under "nftId-a" and `monstersIds` holds "a".
            Store(owner, UserDatabaseSystem::MonstersCollection, "nftId-" + id, MonsterJson(id));
            Store(owner, UserDatabaseSystem::MonsterBodyPartsCollection, "nftId-" + id,
                  BodyPartJson("skin-" + id));
            ids.push_back(id);
        }
        // There is one such object per player, and its key is the owner's own user id.
        Store(owner, UserDatabaseSystem::UserInGameMonstersCollection, owner,
              nlohmann::json{{"monstersIds", ids}}.dump());
    }

    // Signs the device in and hands back what the authentication service would raise.
    AfterLoginEvent SignIn(const std::string& deviceId) {
        // Nothing is raised here, so a test can change the event before invoking it. No socket is
        // set.
        auto session = Await(client->AuthenticateDeviceAsync(deviceId, {}, false));
        auto account = Await(client->GetAccountAsync(session));
        AfterLoginEvent login;
        login.Client = client;
        login.Session = session;
        login.Account = std::make_shared<gameserver::Account>(account);
        return login;
    }

    // Signs in, raises the login event with the service's subscription and lets the first
    // loads finish; gives the registered service.
    std::shared_ptr<UserDatabaseSystem> StartService(const std::string& deviceId) {
        // The subscription has to exist before the event is raised; otherwise nobody would create
        // the service that the next line looks up.
        app::InstallLoginServices({"UserDatabaseSystem"});
        bus().Invoke(SignIn(deviceId));
        auto service =
            std::dynamic_pointer_cast<UserDatabaseSystem>(locator().Get<IUserDatabaseService>());
        // Ten frames cover loads answered promptly. With a longer answer delay they are still
        // under way on return, and the test has to step further.
        Step(10);
        return service;
    }

    // Runs `task` to its end and gives its failure's message ("" when it succeeded).
    template <class T>
    std::string FailureOf(const tasks::Task<T>& task) {
        // Running out of frames throws instead of returning a text, so a task that hangs cannot be
        // mistaken for one that failed.
        if (!RunUntil([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete within the frame bound");
        try {
            // Result rethrows the task's exception, and its value is of no interest here.
            task.Result();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // The device itself reports that it has no network. With SetUnreachable it still believes to
    // be online and the server's answers fail instead.
    void SetOffline() {
        device::SetInternetReachability(device::NetworkReachability::NotReachable);
    }
    void SetUnreachable(bool on) {
        // The current faults are read and written back with one field changed, so an answer delay
        // set earlier survives, and the other way round.
        auto faults = server->Faults();
        faults.Unreachable = on;
        server->SetFaults(faults);
    }
    void SetAnswerDelay(int frames) {
        auto faults = server->Faults();
        faults.AnswerDelayFrames = frames;
        server->SetFaults(faults);
    }

    // Declared first and therefore destroyed last, after the server that reads its time.
    gameserver::embedded::ManualClock clock;
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    // The same object the client sends through, so an `intercept` set in the middle of a test
    // applies from the next request on.
    std::shared_ptr<HookedTransport> transport;
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<RecordingAuthService> auth;

    services::ListenerSet listeners;
    std::vector<ResponseErrorEvent> errors;
    int reconnects = 0;
    // One entry per event, in the order raised, each sharing the list the event carried; the size
    // tells how often the event came.
    std::vector<std::shared_ptr<const std::vector<MonsterDbo>>> monsterEvents;
    int completeReloads = 0;
    std::vector<std::shared_ptr<const std::vector<BattleTeamDbo>>> teamEvents;
    // Messages of failed tasks nobody awaited. A test that expects none can check that this is
    // empty.
    std::vector<std::string> unobserved;
};

}  // namespace gorvane::testing
