#pragma once
// The match service (IMatchService): one instance per joined match, created by the delivery of
// AfterJoinMatchEvent and disposed on AfterLeaveMatchEvent (or when it hands over to the
// re-authentication).
//
// Match-state notices arrive on the socket's receive thread and are only posted to the main
// thread, where a notice of the joined match is decoded into its bus event; a notice of another
// match is dropped. A body that does not read, or a listener that throws, ends the handling of
// that one message (the failure goes to the unobserved-failure log); the next message is handled
// normally.
//
// Its bus listeners, event locks, socket handlers and locator slot are those of a scoped service
// of the match scope (Backend/Services/ServiceScopes.h).
//
// Keep-alive: every server ping starts a chain that waits 10 s and runs one round of up to three
// pings 10 s apart; when none of them is answered by a server ping the service quits the match,
// about 40 s after the last server ping. Waits are frame-timed. Chains of a disposed service end
// at their next step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IMatchService.h"
#include "Backend/Types/OpCode.h"
#include "Platform/GameServer/Notice.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterJoinMatchEvent;

class MatchSystem : public IMatchService,
                    public std::enable_shared_from_this<MatchSystem>,
                    public services::ScopedService<MatchSystem> {
public:
    static constexpr int PingWaitMilliseconds = 10000;
    static constexpr int MaxPingFailures = 3;
    static constexpr const char* EmptyJsonText = "\"\"";
    static constexpr const char* CheckConnectionMessage =
        "Please, check your internet connection and try again!";
    static constexpr const char* ConnectionProblemMessage =
        "There was a problem with your connection, Try again!";

    // A new service with its locks, listeners and socket handlers in place; on a rejoin it has
    // already started sending Reconnect.
    static std::shared_ptr<MatchSystem> Provide(std::shared_ptr<gameserver::ISocket> socket,
                                                std::shared_ptr<gameserver::Match> match,
                                                std::shared_ptr<gameserver::ISession> session,
                                                bool isReconnection);

    MatchSystem(std::shared_ptr<gameserver::ISocket> socket,
                std::shared_ptr<gameserver::Match> match,
                std::shared_ptr<gameserver::ISession> session, bool isReconnection);
    ~MatchSystem() override;
    MatchSystem(const MatchSystem&) = delete;
    MatchSystem& operator=(const MatchSystem&) = delete;

    tasks::Task<void> SendInputAsync(ActionInputPayload payload) override;
    tasks::Task<void> SendInputPlayerIsDone(std::string from) override;
    tasks::Task<void> QuitMatch() override;
    tasks::Task<void> PingMatch() override;
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return _match; }
    std::int32_t FetchBattleMode() const override { return _currentBattleMode; }
    tasks::Task<void> SendRequestToReceiveNewLoadMessage() override;
    // Ends the service (also at the end of its match scope); a second call finds nothing left
    // to undo.
    void Dispose() override { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    // Main thread: decodes one match-state notice (what the socket handler posts).
    void HandleReceivedMatchState(const gameserver::MatchState& state);

private:
    void Initialize();
    void HandleFinishedBattleLoading();

    tasks::Task<void> Send(OpCode op, std::string body);
    tasks::Task<void> SendInputPlayerReconnect();
    tasks::Task<void> SendLoadingScreenReady();
    tasks::Task<void> FinishedLoadingSendInputs();
    tasks::Task<void> RePingMatch();
    void CheckInternetConnection();
    void ErrorResponse(const std::string& errorMessage, std::function<void()> retry);
    std::function<void()> ReauthenticateAction();
    void Reauthenticate();
    void Decode(const gameserver::MatchState& state);
    void OnSocketClosed();
    void OnSocketConnected();
    void HandOverToRejoin();

    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::Match> _match;
    std::shared_ptr<gameserver::ISession> _session;
    bool _isReconnection = false;
    std::int32_t _timesFailed = 0;
    bool _receivedPing = false;
    // Server pings decoded so far: a keep-alive wait judges by what arrived during it, which
    // another chain's start (clearing `_receivedPing`) cannot take away.
    std::uint64_t _serverPings = 0;
    std::int32_t _currentBattleMode = 2;
    // The socket closed (or a send found it closed) since the join: once it connects again,
    // the match goes on only through a rejoin.
    bool _connectionLost = false;
    // A `Quit` went out (or is going out): the match is given up once.
    bool _quitSent = false;

    gameserver::Notice<const gameserver::MatchState&>::Id _stateHandler = 0;
    gameserver::Notice<>::Id _connectedHandler = 0;
    gameserver::Notice<const std::string&>::Id _closedHandler = 0;
};

}  // namespace gorvane
