/*
 * Turns the match-state notices of one joined match into bus events, sends the player's answers
 * back over the same socket, and watches whether the server still responds. Notices are posted to
 * the main thread, pass the match id check in HandleReceivedMatchState and are decoded by op code
 * in Decode. Outgoing messages other than pings go through Send, which reports a failure instead
 * of throwing it. Each decoded server ping starts a RePingMatch chain; the overlapping chains
 * share the ping fields. A lost connection is remembered in `_connectionLost`, and the next
 * connect then ends this service in favour of a rejoin.
 */
#include "Backend/Systems/MatchSystem.h"

#include <exception>
#include <utility>

#include "Backend/Events/DebugMessageReceivedEvent.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/Device/Device.h"
#include "Platform/Json/Enum.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"
#include "core/UI/FinishedLoadingEvent.h"

namespace gorvane {

namespace {

// The events only this service may raise while it lives.
template <class F>
void ForEachLockedType(F&& each) {
    // Decode also raises NewRoundMessageReceivedEvent, ReconnectMatchEvent and LoadingInfoEvent,
    // which are not in this list and so stay unlocked by this service.
    each.template operator()<BeginMatchMessageReceivedEvent>();
    each.template operator()<BeginRoundMessageReceivedEvent>();
    each.template operator()<ActionOutputMessageReceivedEvent>();
    each.template operator()<EndMatchMessageReceivedEvent>();
    each.template operator()<MatchPingedEvent>();
    each.template operator()<UserDisconnectMessageReceivedEvent>();
    each.template operator()<ForceEndMatchEvent>();
}

// For the log only: a code without an enum name is shown as its number, so unknown codes can still
// be told apart.
std::string OpName(std::int64_t code) {
    const std::string_view name = json::EnumName(static_cast<OpCode>(code));
    return name.empty() ? std::to_string(code) : std::string(name);
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<MatchSystem> MatchSystem::Provide(std::shared_ptr<gameserver::ISocket> socket,
                                                  std::shared_ptr<gameserver::Match> match,
                                                  std::shared_ptr<gameserver::ISession> session,
                                                  bool isReconnection) {
    auto system = std::make_shared<MatchSystem>(std::move(socket), std::move(match),
                                                std::move(session), isReconnection);
    // Initialize is a separate step because weak_from_this, which ReauthenticateAction uses,
    // yields nothing until a shared_ptr owns the object; calling it from the constructor would be
    // too early.
    system->Initialize();
    return system;
}

MatchSystem::MatchSystem(std::shared_ptr<gameserver::ISocket> socket,
                         std::shared_ptr<gameserver::Match> match,
                         std::shared_ptr<gameserver::ISession> session, bool isReconnection)
    : _socket(std::move(socket)),
      _match(std::move(match)),
      _session(std::move(session)),
      _isReconnection(isReconnection) {}

MatchSystem::~MatchSystem() = default;

void MatchSystem::Initialize() {
    EndWith<MatchScope>();
    bool locked = true;
    // LockEvent stands before `&& locked` so that it runs for each type even after one was
    // refused. The other way round, the first refusal would skip the remaining locks.
    ForEachLockedType([&]<class E>() { locked = LockEvent<E>() && locked; });
    if (!locked && Bus())
        log::Warning("MatchSystem: another match service still holds the match events");
    Listen<FinishedBattleLoadingEvent>(&MatchSystem::HandleFinishedBattleLoading);
    ListenWith<MatchPingedEvent>(
        [](MatchSystem& self, const MatchPingedEvent&) { self.RePingMatch().Forget(); });
    ClaimSlot<IMatchService>();
    if (_socket) {
        // Receive thread: the notices only hand their work to the main thread.
        auto post = Poster();
        const auto stateHandler =
            _socket->ReceivedMatchState().Add([post](const gameserver::MatchState& state) {
                post([state](MatchSystem& self) { self.HandleReceivedMatchState(state); });
            });
        const auto connectedHandler = _socket->Connected().Add(
            [post] { post([](MatchSystem& self) { self.OnSocketConnected(); }); });
        const auto closedHandler = _socket->Closed().Add(
            [post](const std::string&) { post([](MatchSystem& self) { self.OnSocketClosed(); }); });
        // The release holds its own reference to the socket and the three handler ids, so the
        // handlers can be removed without going through the service's fields.
        AddRelease([socket = _socket, stateHandler, connectedHandler, closedHandler] {
            socket->ReceivedMatchState().Remove(stateHandler);
            socket->Connected().Remove(connectedHandler);
            socket->Closed().Remove(closedHandler);
        });
    }
    // Sent last, when the socket handlers are already in place to receive what the server answers.
    // Nothing waits for the send; Send itself reports a failure.
    if (_isReconnection)
        SendInputPlayerReconnect().Forget();
}

// The bus hears that loading is over before the two messages to the server start; their outcome is
// not awaited here.
void MatchSystem::HandleFinishedBattleLoading() {
    Raise(FinishedLoadingEvent(true));
    FinishedLoadingSendInputs().Forget();
}

// ---- receiving ----------------------------------------------------------------------------

void MatchSystem::HandleReceivedMatchState(const gameserver::MatchState& state) {
    // Work posted before a disposal finds the service ended.
    if (IsDisposed())
        return;
    // Without a match there is no id to compare with, so the notice is dropped as well.
    if (!_match || state.MatchId != _match->MatchId) {
        log::Info("MatchSystem: dropped a message of another match ({})", OpName(state.OpCode));
        return;
    }
    // Catches both an unreadable body and an exception from a bus listener, since Raise is called
    // inside Decode.
    try {
        Decode(state);
    } catch (...) {
        // That one message is lost; the next is handled as usual.
        tasks::ReportUnobservedFailure(std::current_exception());
    }
}

void MatchSystem::Decode(const gameserver::MatchState& state) {
    const std::string& body = state.State;
    // Debug messages are handled ahead of the switch: they are not logged, and a listener that
    // throws on one is ignored rather than reported.
    if (state.OpCode == static_cast<std::int64_t>(OpCode::Debug)) {
        try {
            Raise(DebugMessageReceivedEvent(body));
        } catch (...) {
        }
        return;
    }
    log::Info("HandleReceivedMatchState: {}", OpName(state.OpCode));
    switch (static_cast<OpCode>(state.OpCode)) {
        case OpCode::BeginMatch:
            Raise(BeginMatchMessageReceivedEvent(json::FromJson<BeginMatchMessage>(body)));
            break;
        case OpCode::BeginRound: {
            log::Info("BeginRound start");
            const auto message = json::FromJson<BeginRoundMessage>(body);
            // A null list counts as a malformed message and throws, which HandleReceivedMatchState
            // reports. An empty list is valid and simply raises nothing in the loop below.
            if (message.AvailableMonsterInput.IsNull())
                throw json::JsonError("BeginRoundMessage", "availableMonsterInput", "missing");
            // The event goes out once per true entry, with the same message: [true, false, true]
            // raises it twice, [false, false] not at all.
            for (bool available : message.AvailableMonsterInput)
                if (available)
                    Raise(BeginRoundMessageReceivedEvent(message));
            break;
        }
        case OpCode::ActionOutput:
            // This message is handed over behind a shared_ptr, unlike the others, which are passed
            // to their events by value.
            Raise(ActionOutputMessageReceivedEvent(
                std::make_shared<ActionOutputMessage>(json::FromJson<ActionOutputMessage>(body))));
            break;
        case OpCode::NewRound:
            Raise(NewRoundMessageReceivedEvent(json::FromJson<NewRoundMessage>(body)));
            break;
        case OpCode::EndMatch:
            Raise(EndMatchMessageReceivedEvent(json::FromJson<EndMatchMessage>(body)));
            break;
        case OpCode::Reconnect:
            Raise(ReconnectMatchEvent(json::FromJson<ReconnectMatchMessage>(body)));
            break;
        case OpCode::PlayerDisconnected:
            Raise(
                UserDisconnectMessageReceivedEvent(json::FromJson<UserDisconnectedMessage>(body)));
            break;
        case OpCode::Ping:
            // The listener set in Initialize answers this event with a new RePingMatch chain. The
            // flag and the counter after it are what a chain already waiting in PingMatch looks
            // at.
            Raise(MatchPingedEvent{});
            _receivedPing = true;
            ++_serverPings;
            break;
        case OpCode::LoadingSetup:
            Raise(LoadingInfoEvent(json::FromJson<LoadingInfoMessage>(body)));
            break;
        default:
            break;  // codes only the client sends, and codes without a row
    }
}

// ---- sending ------------------------------------------------------------------------------

tasks::Task<void> MatchSystem::Send(OpCode op, std::string body) {
    // With no socket or no match there is nothing to address, so the call completes without a
    // report.
    if (!_socket || !_match)
        co_return;
    try {
        std::string matchId = _match->MatchId;
        tasks::Task<void> send = _socket->SendMatchStateAsync(
            std::move(matchId), static_cast<std::int64_t>(op), std::move(body));
        co_await send;
    } catch (const std::exception& e) {
        // The failure ends here with a report that has no retry action. Callers therefore carry on
        // after their co_await as if the message had gone out; QuitMatch and
        // FinishedLoadingSendInputs depend on that.
        ErrorResponse(e.what(), nullptr);
    }
}

tasks::Task<void> MatchSystem::SendInputAsync(ActionInputPayload payload) {
    // This check only reports trouble and may set `_connectionLost`; it does not stop the input,
    // which is still handed to Send.
    CheckInternetConnection();
    tasks::Task<void> send = Send(OpCode::ActionInput, json::ToJson(payload));
    co_await send;
}

tasks::Task<void> MatchSystem::SendInputPlayerIsDone(std::string) {
    tasks::Task<void> send = Send(OpCode::PlayerIsDone, EmptyJsonText);
    co_await send;
}

tasks::Task<void> MatchSystem::QuitMatch() {
    // A match is given up once: a second confirmation (or the keep-alive's quit after the
    // player's) sends nothing and ends nothing again.
    if (_quitSent)
        co_return;
    // Set before the first suspension, so a call that arrives while this quit is still being sent
    // already finds it.
    _quitSent = true;
    tasks::Task<void> send = Send(OpCode::Quit, EmptyJsonText);
    co_await send;
    // Whether the quit went out or not: the battle screen closes on this.
    Raise(ForceEndMatchEvent{});
}

tasks::Task<void> MatchSystem::SendRequestToReceiveNewLoadMessage() {
    log::Info("SendRequestToReceiveNewLoadMessage");
    tasks::Task<void> send = Send(OpCode::LoadingRequest, EmptyJsonText);
    co_await send;
}

tasks::Task<void> MatchSystem::SendInputPlayerReconnect() {
    log::Info("SendInputPlayerReconnect");
    tasks::Task<void> send = Send(OpCode::Reconnect, EmptyJsonText);
    co_await send;
}

tasks::Task<void> MatchSystem::SendLoadingScreenReady() {
    log::Info("SendLoadingScreenReady");
    tasks::Task<void> send = Send(OpCode::LoadingReady, EmptyJsonText);
    co_await send;
}

// The two messages go out strictly in this order: the second starts only after the first send has
// finished. A failed first send does not hold back the second, because Send has already dealt with
// the error.
tasks::Task<void> MatchSystem::FinishedLoadingSendInputs() {
    tasks::Task<void> ready = SendLoadingScreenReady();
    co_await ready;
    tasks::Task<void> done = SendInputPlayerIsDone("IsDone");
    co_await done;
}

// ---- keep-alive ---------------------------------------------------------------------------

tasks::Task<void> MatchSystem::RePingMatch() {
    // This wait separates the server's ping from the round's first own ping. The service may have
    // ended meanwhile, hence the check after it.
    co_await tasks::Delay(PingWaitMilliseconds);
    if (IsDisposed())
        co_return;
    tasks::Task<void> round = PingMatch();
    co_await round;
}

tasks::Task<void> MatchSystem::PingMatch() {
    // Both fields belong to the service, not to this round, so starting a round also resets them
    // for other chains that are still waiting.
    _receivedPing = false;
    _timesFailed = 0;
    while (true) {
        if (IsDisposed() || !_socket || !_match)
            co_return;
        // A ping that cannot be sent ends the round here, without a quit or a report.
        std::string matchId = _match->MatchId;
        // Goes straight to the socket instead of through Send, which would catch the failure and
        // report it; here the exception has to leave the loop.
        tasks::Task<void> ping = _socket->SendMatchStateAsync(
            std::move(matchId), static_cast<std::int64_t>(OpCode::Ping), std::string());
        co_await ping;
        // Chains overlap (every server ping starts one) and each start clears `_receivedPing`;
        // with pings every few seconds a start and a ping fall on the same frame, so the flag
        // alone can lose the ping that answered this wait and quit a live match.
        const std::uint64_t pingsBefore = _serverPings;
        co_await tasks::Delay(PingWaitMilliseconds);
        if (IsDisposed())
            co_return;
        // Either sign is enough. If the counter was 7 before the wait and is 8 now, the ping was
        // answered, even when another chain has cleared the flag in between.
        if (_receivedPing || _serverPings != pingsBefore) {
            log::Info("PingMessageReceived, Total of " + std::to_string(_timesFailed) +
                      " Failures.");
            _receivedPing = false;
            _timesFailed = 0;
            co_return;
        }
        // For a single chain, the first and second unanswered waits make the count 1 and 2 and
        // loop back to ping again; the third makes it 3 and leaves the loop to quit.
        if (++_timesFailed >= MaxPingFailures)
            break;
    }
    log::Info("Failed to Ping 3x, Quitting Match.");
    // Several chains may reach this point for the same silence; `_quitSent` lets only the first
    // one send and raise anything.
    tasks::Task<void> quit = QuitMatch();
    co_await quit;
}

// ---- connection trouble -------------------------------------------------------------------

void MatchSystem::CheckInternetConnection() {
    if (device::IsInternetReachable() && _socket && _socket->IsConnected())
        return;
    // Only a closed socket marks the connection as lost. When the device is offline but the socket
    // still counts as connected, the trouble is reported without forcing a rejoin later.
    if (_socket && !_socket->IsConnected())
        _connectionLost = true;
    Raise(LostMatchConnectionEvent{});
    ErrorResponse(CheckConnectionMessage, ReauthenticateAction());
}

// Shows the problem through the bus and then has the authentication service, if one is registered,
// save the text. An empty `retry` means the report offers no action.
void MatchSystem::ErrorResponse(const std::string& errorMessage, std::function<void()> retry) {
    ResponseErrorEvent report;
    report.ErrorMessage = errorMessage;
    report.IsConnectedToInternet = device::IsInternetReachable();
    report.ErrorCallback = std::move(retry);
    Raise(report);
    if (auto auth = services::GetService<IAuthenticationService>())
        auth->SaveErrorLogsAsync(errorMessage).Forget();
}

std::function<void()> MatchSystem::ReauthenticateAction() {
    // The report can outlive the service, so the action holds only a weak reference: it neither
    // keeps an ended service alive nor touches it after it is gone.
    std::weak_ptr<MatchSystem> weak = weak_from_this();
    return [weak] {
        if (auto self = weak.lock())
            self->Reauthenticate();
    };
}

void MatchSystem::Reauthenticate() {
    // The connection may have returned between the report and the press of the button; then there
    // is nothing to do.
    if (_socket && _socket->IsConnected())
        return;
    if (!device::IsInternetReachable()) {
        // Still offline: a new report with a new action is raised, so the player can try as often
        // as needed.
        ErrorResponse(CheckConnectionMessage, ReauthenticateAction());
        return;
    }
    _connectionLost = true;
    // The match can only go on through a rejoin now; the service stays until the socket is
    // back (OnSocketConnected hands over), so a connect that fails leaves the Reconnect button
    // to try again.
    if (auto auth = services::GetService<IAuthenticationService>())
        auth->Reauthenticate();
}

void MatchSystem::OnSocketClosed() {
    if (IsDisposed())
        return;
    // Set before anything is raised, so that a reconnect triggered by a listener already leads to
    // the rejoin.
    _connectionLost = true;
    ErrorResponse(ConnectionProblemMessage, ReauthenticateAction());
    Raise(LostMatchConnectionEvent{});
}

void MatchSystem::OnSocketConnected() {
    if (IsDisposed())
        return;
    // Raised for every connect while the service lives. Without an earlier loss the match simply
    // continues on this service.
    Raise(SocketConnectedEvent{});
    if (_connectionLost)
        HandOverToRejoin();
}

void MatchSystem::HandOverToRejoin() {
    log::Info("MatchSystem: the connection is back; the match goes on through a rejoin");
    // The id is copied first, because the event raised next can end this service while the
    // function is still running. The Dispose at the end covers the case where no listener did so,
    // and is harmless when one did.
    const std::string matchId = _match ? _match->MatchId : std::string();
    // The event ends the per-match services, this one with them.
    Raise(MatchRejoinNeededEvent{json::Text(matchId)});
    Dispose();
}

}  // namespace gorvane
