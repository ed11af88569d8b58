// The player data service's lifetime, its RPC core and the shared error path.
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Platform/GameServer/Wire.h"
#include "app/LoginServices.h"
#include "tests/Backend/Systems/PlayerDataTestSupport.h"

namespace gorvane::testing {
namespace {

using gameserver::TransportRequest;
namespace ops = gameserver::ops;

// One player with two monsters and one battle team, and hooks for the RPC traffic. Each test
// starts the service itself, because the start, the end and the error handling are what is tested.
class UserDatabaseCoreTest : public PlayerDataTest {
protected:
    // The data is on the server before a test starts a service, so the loads that run at the start
    // already find the roster and the team.
    UserDatabaseCoreTest() {
        userId = AddPlayer("device-1");
        StoreRoster(userId, {"7", "3"});
        Store(userId, UserDatabaseSystem::BattleTeamsCollection, "team-1",
              R"({"id":"team-1","teamName":"Reds","monsterIds":["7","3"],"battleMode":2})");
    }

    // Answers every RPC with `id` by `hook`.
    void HookRpc(const std::string& id, HookedTransport::Hook hook) {
        // The assignment replaces the previous hook, so one RPC id is intercepted at a time. The
        // id and the hook are captured by value because the function outlives this call.
        transport->intercept =
            [id, hook](const TransportRequest& request) -> std::optional<HookedTransport::Hook> {
            // The operation is tested first, so that storage and account requests are passed over
            // without looking for an RPC id in them.
            if (request.Operation == ops::kRpc && HookedTransport::RpcIdOf(request) == id)
                return hook;
            return std::nullopt;
        };
    }

    // The service each area's slot holds (null for an empty slot), area by area.
    std::vector<IUserDatabaseService*> AreaSlots() {
        std::vector<IUserDatabaseService*> slots;
        // The lambda is instantiated once per area type. Each area has a slot of its own in the
        // locator, so a service that filled or cleared just some of them would show up in this
        // list.
        ForEachUserDataArea<IUserDatabaseService>([&]<class Area>() {
            // The cast brings the differently typed area pointers to one type so that they can be
            // compared. A null pointer stays null through dynamic_cast, which is how an empty slot
            // appears.
            slots.push_back(dynamic_cast<IUserDatabaseService*>(locator().Get<Area>().get()));
        });
        return slots;
    }
    // The length comes from the area tuple, so this list grows together with AreaSlots when an
    // area is added.
    static std::vector<IUserDatabaseService*> Every(IUserDatabaseService* service) {
        return std::vector<IUserDatabaseService*>(std::tuple_size_v<UserDataAreas>, service);
    }

    // The server's id of the player who signs in as device-1.
    std::string userId;
};

// The checks up to the first Step describe the state at the moment the login event returns: the
// service is registered, three loads are on their way, the events are locked and the caches are
// still empty.
TEST_F(UserDatabaseCoreTest, LoginRegistersTheServiceAndStartsItsFirstLoadsBeforeTheEventReturns) {
    app::InstallLoginServices({"UserDatabaseSystem"});
    // Nothing is awaited after this line until Step, so requests counted below must have been
    // started inside the event itself.
    bus().Invoke(SignIn("device-1"));

    auto service = locator().Get<IUserDatabaseService>();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(AreaSlots(), Every(service.get()));
    EXPECT_EQ(transport->Count(ops::kStorageList, "BattleTeams"), 1u);
    EXPECT_EQ(transport->Count(ops::kStorageList, "ItemStacks"), 1u);
    EXPECT_EQ(transport->Count(ops::kStorageList, "reserveLootPot"), 1u);
    EXPECT_TRUE(bus().IsLocked<MonstersChangedEvent>());
    EXPECT_TRUE(bus().IsLocked<ItemStacksChangedEvent>());
    EXPECT_TRUE(bus().IsLocked<BattleTeamsChangedEvent>());
    // The team cache exists before its data does. Code that reads it early gets an empty list and
    // is told of the contents by the event later.
    EXPECT_TRUE(service->FetchBattleTeams()->empty());

    Step(5);
    ASSERT_EQ(teamEvents.size(), 1u);
    // The event carries the same object that the getter returns, not a copy made for the
    // announcement.
    EXPECT_EQ(teamEvents[0], service->FetchBattleTeams());
    ASSERT_EQ(service->FetchBattleTeams()->size(), 1u);
    EXPECT_EQ(service->FetchBattleTeams()->at(0).TeamName, "Reds");
    EXPECT_EQ(service->FetchBattleTeams()->at(0).TeamBattleMode, BattleMode::x2);
    EXPECT_TRUE(unobserved.empty());
}

// Each round starts a new service, ends it with one of the three events, and then sends more
// events that the disposed service must ignore.
TEST_F(UserDatabaseCoreTest, WhicheverEndingEventComesFirstDisposesTheServiceOnce) {
    const std::vector<std::function<void(services::EventBus&)>> endings{
        [](services::EventBus& b) { b.Invoke(AfterLogoutEvent{}); },
        [](services::EventBus& b) { b.Invoke(StartReautheticationEvent{}); },
        [](services::EventBus& b) { b.Invoke(LogoutEvent{}); },
    };
    for (std::size_t i = 0; i < endings.size(); ++i) {
        SCOPED_TRACE(i);
        auto service = StartService("device-1");
        ASSERT_NE(service, nullptr);
        // The roster is loaded before the ending, so that the later size of 2 shows a cache that
        // was kept and not one that was never filled.
        Await(service->FetchMonstersAsync(std::nullopt, false, false));
        // The count is taken anew in each round, so the check below compares just what happens
        // from the ending onwards.
        const std::size_t failuresBefore = unobserved.size();

        endings[i](bus());
        EXPECT_TRUE(service->IsDisposed());
        EXPECT_EQ(locator().Get<IUserDatabaseService>(), nullptr);
        EXPECT_EQ(AreaSlots(), Every(nullptr));
        // The locks have to be released here, or a service started by the next login could not
        // take over these events.
        EXPECT_FALSE(bus().IsLocked<MonstersChangedEvent>());
        EXPECT_FALSE(bus().IsLocked<BattleTeamsChangedEvent>());
        // The caches other than the item stacks keep what they held.
        EXPECT_EQ(service->GetMonsters()->size(), 2u);
        EXPECT_EQ(service->FetchBattleTeams()->size(), 1u);

        // Disposed: the later endings and a validated purchase no longer reach it.
        logs.Clear();
        // Whichever event ended the service, at least one that did not is now sent as well. A
        // listener left behind would react to it, and the steps that follow give such work time to
        // run.
        bus().Invoke(LogoutEvent{});
        bus().Invoke(AfterLogoutEvent{});
        bus().Invoke(AfterValidatePurchaseEvent{});
        Step(2);
        EXPECT_EQ(unobserved.size(), failuresBefore);
        // A second disposal would release the event locks again. No warning about an unlock means
        // that this did not happen.
        EXPECT_FALSE(logs.Contains(log::Level::Warning, "unlock"));
    }
}

// A second login without a logout gives two living instances. The locator points to the newer one,
// while the older still listens and is disposed by the same logout.
TEST_F(UserDatabaseCoreTest, ASecondLoginReplacesTheEntryAndTheFirstInstanceLivesOnUntilLogout) {
    auto first = StartService("device-1");
    bus().Invoke(SignIn("device-1"));
    auto second =
        std::dynamic_pointer_cast<UserDatabaseSystem>(locator().Get<IUserDatabaseService>());
    // ASSERT is needed because the pointer is dereferenced below, and the cast gives null if the
    // entry is not a UserDatabaseSystem.
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // A slot still holding the first instance would differ from the others here, so the
    // replacement has to cover each area.
    EXPECT_EQ(AreaSlots(), Every(second.get()));
    EXPECT_FALSE(first->IsDisposed());

    // The new instance holds the roster event: its announcement is delivered.
    Await(second->FetchMonstersAsync(std::nullopt, true, false));
    EXPECT_EQ(monsterEvents.size(), 1u);

    bus().Invoke(LogoutEvent{});
    // One logout must reach both instances. The first is no longer in the locator, so its own
    // listener is what ends it.
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_TRUE(second->IsDisposed());
    EXPECT_EQ(locator().Get<IUserDatabaseService>(), nullptr);
    EXPECT_EQ(AreaSlots(), Every(nullptr));
}

TEST_F(UserDatabaseCoreTest, WithoutAnEventBusNothingIsHeardOrLoadedButCallsAreAnswered) {
    AfterLoginEvent login = SignIn("device-1");
    // The count is taken after the sign-in, which may send requests of its own, so the comparison
    // below covers Provide alone.
    const std::size_t requestsBefore = transport->requests.size();
    // The bus is away just while the service is made. It is back before the checks, and the
    // listener count of 0 shows that the service does not subscribe afterwards.
    bus().Uninstall();
    auto service = UserDatabaseSystem::Provide(login.Client, login.Session, login.Account);
    bus().Install();
    EXPECT_EQ(transport->requests.size(), requestsBefore);
    EXPECT_EQ(bus().ListenerCount<LogoutEvent>(), 0u);

    // A direct call needs no bus: the request goes out and both monsters come back.
    GetNFTsResponse roster = Await(service->GetUserMonsters());
    EXPECT_TRUE(roster.Success);
    EXPECT_EQ(roster.Monsters.size(), 2u);
}

// ---- RPC core --------------------------------------------------------------------------

// What an RPC operation completed with, as JSON ("" for no value).
template <class T>
tasks::Task<std::string> Answer(tasks::Task<T> task) {
    // A void result cannot be held in a variable, so that case needs its own branch. With if
    // constexpr the other branch is not compiled for it.
    if constexpr (std::is_void_v<T>) {
        co_await task;
        co_return std::string();
    } else {
        T value = co_await task;
        // Turning each result into JSON text gives the operations one common type, so a single
        // table and a single comparison serve them all.
        co_return json::ToJson(value);
    }
}

// One row per RPC wrapper: how to call it, which RPC it sends, and what it must answer and report
// when that RPC fails.
struct RpcCase {
    const char* name;
    const char* rpcId;
    // A function and not a finished task, because the tests run each operation more than once and
    // need a new task every time.
    std::function<tasks::Task<std::string>(UserDatabaseSystem&)> call;
    // The JSON of the operation's result when the call fails outright.
    const char* defaultAnswer;
    // Error reports for one failed call (the wrappers that then read the default answer as a
    // refusal report a second time).
    std::size_t reportsOnFailure;
};

// The table is shared by the test for failed calls and the test for unreadable answers, so a
// wrapper added here is covered by both.
std::vector<RpcCase> RpcCases() {
    using S = UserDatabaseSystem;
    // The default answer takes four forms: a record with its flag false and the rest null, a plain
    // null, no value for the void operations, and the text False for the two randomizers. The five
    // rows that expect two reports are the void operations and the randomizers.
    return {
        {"SetBattleMonstersAsync", "setBattleMonstersRpc",
         [](S& s) { return Answer(s.SetBattleMonstersAsync({})); },
         R"({"success":false,"errorMessage":null})", 1},
        {"SetBattleTeamToBattleAsync", "setBattleTeamToBattleRpc",
         [](S& s) { return Answer(s.SetBattleTeamToBattleAsync({})); },
         R"({"success":false,"errorMessage":null})", 1},
        {"SetBattleTeamAsync", "setBattleTeamRpc",
         [](S& s) { return Answer(s.SetBattleTeamAsync({})); },
         R"({"success":false,"teamId":null,"errorMessage":null})", 1},
        {"GetLastBattleTeamRpc", "getBattleTeamRpc",
         [](S& s) { return Answer(s.GetLastBattleTeamRpc()); },
         R"({"success":false,"monsters":null})", 1},
        {"SetDefaultMonsterAsync", "setDefaultMonsterRpc",
         [](S& s) { return Answer(s.SetDefaultMonsterAsync({})); },
         R"({"success":false,"response":null})", 1},
        {"GetDefaultMonsterAsync", "getDefaultMonsterRpc",
         [](S& s) { return Answer(s.GetDefaultMonsterAsync()); },
         R"({"success":false,"response":null})", 1},
        {"IncreaseAttributeAsync", "increaseAttributeRpc",
         [](S& s) { return Answer(s.IncreaseAttributeAsync({})); },
         R"({"success":false,"errorMessage":null})", 1},
        {"IncreaseLevelAsync", "increaseLevelRpc",
         [](S& s) { return Answer(s.IncreaseLevelAsync({})); },
         R"({"success":false,"errorMessage":null})", 1},
        {"RenameMonster", "renameMonsterRpc", [](S& s) { return Answer(s.RenameMonster({})); },
         R"({"success":false,"errorMessage":null})", 1},
        {"GetUserMonsters", "getNFTsFromWalletRpc",
         [](S& s) { return Answer(s.GetUserMonsters()); },
         R"({"success":false,"errorMessage":null,"monsters":null})", 1},
        {"ReadMonstersUnlockedAbilitiesAsync", "readMonstersSkillsRpc",
         [](S& s) { return Answer(s.ReadMonstersUnlockedAbilitiesAsync({})); },
         R"({"abilities":null})", 1},
        {"SetUserInGameMonsters", "setUserIngameMonstersRpc",
         [](S& s) { return Answer(s.SetUserInGameMonsters({"7"})); }, "null", 1},
        {"UpdateMonstersSelectedInGameAsync", "setUserIngameMonstersRpc",
         [](S& s) { return Answer(s.UpdateMonstersSelectedInGameAsync({})); }, "", 2},
        {"GenerateMonsterAsync", "generateMonsterForUserRpc",
         [](S& s) { return Answer(s.GenerateMonsterAsync()); }, "", 2},
        {"RerollMonster", "rerollMonsterRpc", [](S& s) { return Answer(s.RerollMonster("7")); }, "",
         2},
        {"RandomizerInitialGenesisAsync", "randomizeGenesisRpc",
         [](S& s) { return Answer(s.RandomizerInitialGenesisAsync("7")); }, "\"False\"", 2},
        {"RandomizerInitialDNAPointsAsync", "randomizeAttributeRpc",
         [](S& s) { return Answer(s.RandomizerInitialDNAPointsAsync("7")); }, "\"False\"", 2},
    };
}

// Each wrapper is run against two kinds of failure, a broken transport and an error answer from
// the server. The caller sees the same default in both, and only the reported message differs.
TEST_F(UserDatabaseCoreTest, AFailedCallIsReportedAndAnswersTheDefault) {
    auto service = StartService("device-1");
    for (const RpcCase& c : RpcCases()) {
        SCOPED_TRACE(c.name);
        for (bool transportFailure : {true, false}) {
            SCOPED_TRACE(transportFailure ? "transport" : "server error");
            HookedTransport::Hook hook;
            if (transportFailure)
                hook.fail = true;
            else
                hook.answer = HookedTransport::ErrorAnswer("the server broke");
            HookRpc(c.rpcId, hook);
            // The lists collect across rounds, so they are emptied here. Otherwise the exact
            // counts below would include the reports of the rows before.
            errors.clear();
            auth->uploads.clear();
            logs.Clear();

            EXPECT_EQ(Await(c.call(*service)), c.defaultAnswer);
            // ASSERT stops the test when nothing was reported, because the next lines read the
            // first element.
            ASSERT_EQ(errors.size(), c.reportsOnFailure);
            const std::string message = transportFailure ? "hooked" : "the server broke";
            EXPECT_EQ(errors[0].ErrorMessage, message);
            EXPECT_TRUE(errors[0].IsConnectedToInternet);
            // A live session online: the core gives no retry of its own.
            EXPECT_FALSE(errors[0].ErrorCallback);
            EXPECT_EQ(auth->uploads.size(), c.reportsOnFailure);
            EXPECT_EQ(auth->uploads[0], message);
            // The log texts are compared literally, with the numbers in them, so a change to the
            // logged wording has to be made here too.
            EXPECT_TRUE(logs.Contains(std::string("file: UserDatabaseSystem:156 RpcCallAsync "
                                                  "rpcId: ") +
                                      c.rpcId));
            EXPECT_TRUE(logs.Contains("file: UserDatabaseSystem:987  errorMessage: " + message));
        }
    }
}

// The call itself succeeds and its content does not. Such a failure goes to the caller as a failed
// task and is not turned into the default answer.
TEST_F(UserDatabaseCoreTest, AnAnswerThatDoesNotReadFailsTheOperationWithoutAReport) {
    auto service = StartService("device-1");
    for (const RpcCase& c : RpcCases()) {
        SCOPED_TRACE(c.name);
        HookedTransport::Hook hook;
        // The outer answer is valid JSON with status 200, while the payload inside lacks its
        // closing brace. It therefore fails to parse whatever type the wrapper expects, and one
        // hook suits every row.
        hook.answer = gameserver::TransportResponse{
            200, nlohmann::json{{"Id", c.rpcId}, {"Payload", R"({"success":"yes")"}}.dump()};
        HookRpc(c.rpcId, hook);
        errors.clear();
        EXPECT_NE(FailureOf(c.call(*service)), "");
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(UserDatabaseCoreTest, AnAnswerWithoutPayloadGivesTheDefaultSilently) {
    auto service = StartService("device-1");
    HookedTransport::Hook hook;
    // The envelope names the RPC but has no Payload field. This counts as no answer, unlike a
    // payload that is present and unreadable, so the default comes back and nothing fails.
    hook.answer = gameserver::TransportResponse{200, R"({"Id":"setBattleMonstersRpc"})"};
    HookRpc("setBattleMonstersRpc", hook);
    SetBattleMonstersResponse answer = Await(service->SetBattleMonstersAsync({}));
    EXPECT_FALSE(answer.Success);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UserDatabaseCoreTest, PayloadsAreRecordJsonTextsAsJsonStringsAndNoneAsTheEmptyText) {
    auto service = StartService("device-1");
    // The search runs from the newest request backwards, so it finds the latest call of an RPC.
    // The two bracketed texts keep a request without a payload apart from one that was never sent.
    auto payloadOf = [&](const std::string& id) {
        for (auto it = transport->requests.rbegin(); it != transport->requests.rend(); ++it)
            if (HookedTransport::RpcIdOf(*it) == id)
                return nlohmann::json::parse(it->Body).value("Payload", std::string("(none)"));
        return std::string("(not sent)");
    };
    Await(service->GetLastBattleTeamRpc());
    // The field is present and empty. A request without it would give "(none)" here.
    EXPECT_EQ(payloadOf("getBattleTeamRpc"), "");

    // A bare text is sent as a JSON string with its quotes, so the quote inside the id has to
    // arrive escaped.
    Await(service->RandomizerInitialGenesisAsync("10\"1"));
    EXPECT_EQ(payloadOf("randomizeGenesisRpc"), R"("10\"1")");

    SetBattleMonstersPayload payload;
    payload.MonstersId = json::List<json::Text>{"7", "3"};
    payload.BattleMode = BattleMode::x2;
    Await(service->SetBattleMonstersAsync(payload));
    // The whole text is compared, which also fixes the field names, their order, and the battle
    // mode being sent as a number.
    EXPECT_EQ(payloadOf("setBattleMonstersRpc"), R"({"monstersId":["7","3"],"battleMode":2})");
}

// Every area is pure, so a double that leaves an operation out does not compile; the service and
// the shared fakes give them all.
TEST_F(UserDatabaseCoreTest, EveryAreaIsAbstractAndTheServiceImplementsThemAll) {
    // The tuple pointer only lets the compiler deduce the list of areas. It is null and never
    // read, and the checks are done while compiling.
    []<class... Area>(std::tuple<Area...>*) {
        static_assert((std::is_abstract_v<Area> && ...));
        static_assert((std::is_base_of_v<Area, UserDatabaseSystem> && ...));
        // The service must remain instantiable, so this stops compiling as soon as an area gains
        // an operation that the service does not implement.
        static_assert(!std::is_abstract_v<UserDatabaseSystem>);
    }(static_cast<UserDataAreas*>(nullptr));
}

// ---- shared error path -----------------------------------------------------------------

TEST_F(UserDatabaseCoreTest, TheRetryBecomesAReconnectRequestWhenTheSessionOrTheNetworkIsGone) {
    // ReportResponseError keeps the caller's retry just when a session is present, unexpired and
    // online. If one of the three is missing, the callback asks for a reconnect instead, because
    // repeating the call could not succeed.
    AfterLoginEvent login = SignIn("device-1");
    const std::int64_t lifetime = login.Session->ExpireTime() - login.Session->CreateTime();
    struct Case {
        const char* name;
        bool hasSession;
        bool expired;
        bool online;
        bool reconnects;
    };
    // One row where everything holds, then three rows that each take away a single condition, so
    // that every condition is shown to be enough alone.
    const Case cases[] = {
        {"live and online", true, false, true, false},
        {"expired, online", true, true, true, true},
        {"live, offline", true, false, false, true},
        {"no session", false, false, true, true},
    };
    services::EventKey key;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own clock, so the time added for the expired session does not carry
        // over to the next row.
        gameserver::embedded::ManualClock caseClock;
        // One second past the full lifetime of the session puts it beyond its expiry.
        if (c.expired)
            caseClock.AdvanceSeconds(static_cast<double>(lifetime) + 1);
        gameserver::SetSessionClock(caseClock.Seconds());
        // The clock and the reachability are global settings. Each case sets both, so no row
        // depends on the one before it.
        device::SetInternetReachability(
            c.online ? device::NetworkReachability::ReachableViaLocalAreaNetwork
                     : device::NetworkReachability::NotReachable);
        errors.clear();
        reconnects = 0;
        int callerRetries = 0;

        ErrorReportOptions options{&bus(), &key, c.hasSession ? login.Session : nullptr};
        ReportResponseError(options, "test: ", "it failed", [&] { ++callerRetries; });
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].IsConnectedToInternet, c.online);
        ASSERT_TRUE(errors[0].ErrorCallback);
        errors[0].ErrorCallback();
        // Exactly one of the two counters moves. A callback that asked for a reconnect and also
        // retried would fail the second check.
        EXPECT_EQ(reconnects, c.reconnects ? 1 : 0);
        EXPECT_EQ(callerRetries, c.reconnects ? 0 : 1);
    }
    // One upload for each of the four cases, the offline one included.
    EXPECT_EQ(auth->uploads.size(), 4u);
}

// The same rule seen through a real service call. GetLastBattleTeamRpc passes no retry of its own,
// and offline the event still carries a callback, which here is the reconnect request.
TEST_F(UserDatabaseCoreTest, AServiceReportWhileOfflineCarriesTheReconnectRequest) {
    auto service = StartService("device-1");
    SetOffline();
    // The hook decides that the request fails, and SetOffline decides how the failure is reported.
    // The two are set separately.
    HookedTransport::Hook hook;
    hook.fail = true;
    HookRpc("getBattleTeamRpc", hook);
    Await(service->GetLastBattleTeamRpc());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].IsConnectedToInternet);
    ASSERT_TRUE(errors[0].ErrorCallback);
    errors[0].ErrorCallback();
    EXPECT_EQ(reconnects, 1);
}

}  // namespace
}  // namespace gorvane::testing
