/*
 * Runs a client against an in-process game server and records in vectors and counters what the
 * match services publish on the event bus, so a test can check it afterwards. Construction wires
 * the server, the client and the listeners; SignIn must come next, because it fills the session,
 * the socket, the user id and the matchmaking service that the other helpers use. From there time
 * moves by frames: a test starts a task, then Settle or Run steps until a condition holds or the
 * frame limit is spent. The flags joinFound, finishLoading and answerTurns decide whether the
 * listeners also respond to what they record.
 */
#pragma once
// A world with the embedded game server of the sample world, its battles installed, the sample
// player signed in with a connected socket, and the per-login matchmaking service and the
// per-match match service created the way a login and a join create them. The test plays the
// parts of the screens that are not built here: the lobby joins a found match, the battle loader
// reports its end, the command panel answers each turn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/MatchSystem.h"
#include "Backend/Systems/MatchmakingSystem.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/Battle/BattleServer.h"
#include "app/LoginServices.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

class MatchTest : public WorldTest {
protected:
    static constexpr const char* kEmail = "player@example.com";
    static constexpr const char* kPassword = "sample-password";

    // The listeners go in before SignIn raises AfterLoginEvent, so they are already in place for
    // whatever the services publish from their creation on.
    MatchTest()
        : server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::ServerOptions::ForTests())) {
        server->LoadWorld(data::DataAssets::DefaultRoot() / "ServerWorld" / "Default.json");
        battles = battle::BattleServer::Install(*server);
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, server->ServerKey()},
            server->Transport());
        app::InstallLoginServices({"MatchmakingSystem", "MatchSystem"});
        listeners.Add<ResponseErrorEvent>(
            [this](const ResponseErrorEvent& e) { errors.push_back(e.ErrorMessage.Str()); });
        // The id is recorded before the join starts, so `found` holds it even if the join fails or
        // joinFound is off.
        listeners.Add<MatchmakingMatchEvent>([this](const MatchmakingMatchEvent& e) {
            found.push_back(e.MatchId.Str());
            if (joinFound)
                matchmaking->JoinMatchAsync(e.MatchId.Str(), false).Forget();
        });
        // The finish is raised from inside this handler, so loading takes no virtual time unless a
        // test turns finishLoading off.
        listeners.Add<LoadingInfoEvent>([this](const LoadingInfoEvent& e) {
            loadings.push_back(e.Message);
            if (finishLoading)
                bus().Invoke(FinishedBattleLoadingEvent{});
        });
        listeners.Add<BeginMatchMessageReceivedEvent>(
            [this](const BeginMatchMessageReceivedEvent& e) { beginMatches.push_back(e.Message); });
        listeners.Add<BeginRoundMessageReceivedEvent>(
            [this](const BeginRoundMessageReceivedEvent& e) {
                turns.push_back(e.Message);
                if (answerTurns)
                    Answer(e.Message);
            });
        // The event carries a pointer, so the message itself is copied into `outputs` and can be
        // read after the event is gone.
        listeners.Add<ActionOutputMessageReceivedEvent>(
            [this](const ActionOutputMessageReceivedEvent& e) { outputs.push_back(*e.Message); });
        listeners.Add<NewRoundMessageReceivedEvent>(
            [this](const NewRoundMessageReceivedEvent& e) { rounds.push_back(e.Message); });
        listeners.Add<EndMatchMessageReceivedEvent>(
            [this](const EndMatchMessageReceivedEvent& e) { ends.push_back(e.Message); });
        listeners.Add<ReconnectMatchEvent>(
            [this](const ReconnectMatchEvent& e) { reconnects.push_back(e.Message); });
        // Together with forcedEndAt this gives the time between the newest server ping and the
        // forced end.
        listeners.Add<MatchPingedEvent>([this](const MatchPingedEvent&) {
            ++pings;
            lastPing = Now();
        });
        listeners.Add<ForceEndMatchEvent>([this](const ForceEndMatchEvent&) {
            ++forcedEnds;
            forcedEndAt = Now();
        });
        listeners.Add<UserDisconnectMessageReceivedEvent>(
            [this](const UserDisconnectMessageReceivedEvent& e) {
                disconnects.push_back(e.Message);
            });
    }

    // The services are disposed while the listeners still stand, and either may be missing if a
    // test never signed in or has already left its match. The listeners must be removed here: they
    // write to vectors declared after `listeners`, which are therefore destroyed before it. The
    // socket closes last, so whatever its closing publishes is no longer recorded.
    ~MatchTest() override {
        if (auto match = services::GetService<IMatchService>())
            match->Dispose();
        if (matchmaking)
            matchmaking->Dispose();
        listeners.RemoveAll();
        if (socket)
            socket->CloseAsync().Forget();
    }

    // Scheduler time in seconds; the recorded times and the waits are measured on this one clock.
    double Now() const { return tasks::Scheduler::Current()->RealTime(); }

    // Signs the sample player in and creates the per-login services from AfterLoginEvent.
    void SignIn() {
        session = Run(client->AuthenticateEmailAsync(kEmail, kPassword, "", false));
        socket = client->NewSocket();
        Run(socket->ConnectAsync(session, true, 30));
        auto account = std::make_shared<gameserver::Account>(Run(client->GetAccountAsync(session)));
        userId = account->User.Id;
        // The services are created while this event is handled, so session, socket and account
        // have to be ready before it, and the lookup below can only succeed after it.
        bus().Invoke(AfterLoginEvent{client, session, socket, account});
        matchmaking = std::dynamic_pointer_cast<MatchmakingSystem>(
            services::GetService<IMatchmakingService>());
        // A failed fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(matchmaking);
    }

    // Null while no match service is registered, which is how it stands before a join and after a
    // leave.
    std::shared_ptr<MatchSystem> Match() const {
        return std::dynamic_pointer_cast<MatchSystem>(services::GetService<IMatchService>());
    }

    // The command panel's choice: the first equipped ability the monster can pay for, at the
    // first enemy still standing; a pass when there is none.
    ActionInputPayload Choose(const BeginRoundMessage& round) const {
        ActionInputDbo action;
        // The action starts as a complete pass with an empty target list, so finding no ability to
        // pay for needs no branch of its own.
        action.Type = ActionType::PassTurn;
        action.SourceMonsterId = round.CurrentMonsterAction;
        action.TargetMonsterIds = json::List<json::Text>::Empty();
        std::string target;
        for (const auto& enemy : round.EnemyMonstersDbo)
            if (enemy.CurrentHealthPoints > 0) {
                target = enemy.NftId.Str();
                break;
            }
        for (const auto& monster : round.SelfMonstersDbo) {
            if (monster.NftId != round.CurrentMonsterAction)
                continue;
            // Slots are tried in their equipped order and the first affordable one wins, not the
            // strongest. With 2 points and the slots ab-mending (3) and ab-quake (2), the first is
            // skipped because 3 > 2 and the second is taken because 2 <= 2. An ability missing
            // from abilityCosts is passed over.
            for (const auto& slot : monster.Abilities) {
                auto ability = abilityCosts.find(slot.AbilityId.Str());
                if (ability != abilityCosts.end() &&
                    static_cast<float>(ability->second) <= monster.CurrentAbilityPoints) {
                    action.Type = ActionType::Ability;
                    action.SourceId = slot.AbilityId;
                    action.TargetMonsterIds.push_back(json::Text(target));
                    break;
                }
            }
        }
        ActionInputPayload payload;
        payload.Actions = json::List<ActionInputDbo>{action};
        return payload;
    }

    // Runs inside the BeginRound listener, so it starts the send and returns; the frames the test
    // is already stepping carry it out. Without a match service the turn stays unanswered.
    void Answer(const BeginRoundMessage& round) {
        if (auto match = services::GetService<IMatchService>())
            match->SendInputAsync(Choose(round)).Forget();
    }

    // Steps frames (letting the sockets deliver between them) until `done`.
    bool Settle(const std::function<bool()>& done, int maxFrames = 600) {
        // The default of 600 frames is about ten seconds at the 60 frames a second that
        // SettleSeconds counts with.
        return RunUntilDelivered(*server, done, maxFrames);
    }
    bool SettleSeconds(double seconds) {
        const double until = Now() + seconds;
        // The clock ends the wait and the frame limit is only a bound: 33 seconds allow 33 * 60 +
        // 10 = 1990 frames, the ten spare ones covering rounding.
        return Settle([&] { return Now() >= until; }, static_cast<int>(seconds * 60) + 10);
    }

    // Waits for a task by stepping frames, so other started tasks and the server move on
    // meanwhile. A task still open after the default limit becomes an exception, which ends the
    // test instead of reading a result that is not there.
    template <class T>
    T Run(const tasks::Task<T>& task) {
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        return task.Result();
    }

    // Plays a computer match from the lobby's training button to its end.
    void PlayNpcMatch() {
        // Counting from the present size lets a test play several matches in a row; a check for a
        // non-empty `ends` would pass at once the second time.
        const std::size_t before = ends.size();
        matchmaking->CreateMatchWithNpcRpc(true).Forget();
        // 60 * 60 * 10 = 36000 frames, ten minutes of virtual time.
        ASSERT_TRUE(Settle([&] { return ends.size() > before; }, 60 * 60 * 10))
            << "the match did not end; turns: " << turns.size();
    }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<battle::BattleServer> battles;
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<MatchmakingSystem> matchmaking;
    std::string userId;

    // What the screens would do.
    bool joinFound = true;
    bool finishLoading = true;
    // When off, turns are still recorded but no input is sent for them.
    bool answerTurns = true;
    // Price of each ability in ability points, compared by Choose with what the monster has left.
    // An ability that is not listed here is never played by the test's player.
    std::map<std::string, std::uint32_t> abilityCosts{
        {"ab-ember", 1},     {"ab-tide", 1},    {"ab-quake", 2},  {"ab-focus", 1},
        {"ab-stoneskin", 2}, {"ab-mending", 3}, {"ab-inferno", 4}};

    services::ListenerSet listeners;
    std::vector<std::string> errors;
    std::vector<std::string> found;
    std::vector<LoadingInfoMessage> loadings;
    std::vector<BeginMatchMessage> beginMatches;
    std::vector<BeginRoundMessage> turns;
    std::vector<ActionOutputMessage> outputs;
    std::vector<NewRoundMessage> rounds;
    std::vector<EndMatchMessage> ends;
    std::vector<ReconnectMatchMessage> reconnects;
    std::vector<UserDisconnectedMessage> disconnects;
    int pings = 0;
    // Means nothing until `pings` is above zero, so a test waits for the first ping before using
    // it.
    double lastPing = 0;
    int forcedEnds = 0;
    double forcedEndAt = 0;
};

}  // namespace gorvane::testing
