/*
 * Finds a match for the logged-in player, joins and leaves it, and tries to return to a match
 * remembered from earlier. A search asks the server whether other players are available: if so it
 * places a ticket and starts AwaitMatch as a timed fallback, otherwise it waits briefly and
 * requests a match against an NPC. Both ways end in MatchmakingMatchEvent, which only announces
 * the match id; JoinMatchAsync does the joining and raises AfterJoinMatchEvent. The fallback is
 * held back by `_waitingMatch`, `_match` and the search's cancellation token, which are checked
 * again after its wait.
 */
#include "Backend/Systems/MatchmakingSystem.h"

#include <exception>
#include <utility>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Responses/BotMatchInfoResponse.h"
#include "Backend/Responses/MatchStillActiveResponse.h"
#include "Backend/Responses/UserMatchmakingPropertiesResponse.h"
#include "Backend/Rpc/MatchRpcs.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane {

namespace {

// Calls `each` once per event type that this service reserves for itself, passing the type as a
// template argument. An event added here becomes locked through Initialize without further
// changes.
template <class F>
void ForEachLockedType(F&& each) {
    each.template operator()<MatchmakingMatchEvent>();
    each.template operator()<AfterJoinMatchEvent>();
    each.template operator()<AfterLeaveMatchEvent>();
    each.template operator()<PresenceEnterMatchMessageReceivedEvent>();
    each.template operator()<PresenceLeaveMatchMessageReceivedEvent>();
}

// Replaces each occurrence of `token`, continuing behind the inserted text so that a value
// containing the token is not expanded again. Example: "a{0}b{0}" with "12" for "{0}" becomes
// "a12b{0}", the search resumes at index 3, and the result is "a12b12". The token must not be
// empty, or the loop would find it forever.
std::string Replace(std::string text, const std::string& token, const std::string& value) {
    for (auto at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<MatchmakingSystem> MatchmakingSystem::Provide(
    std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::IClient> client,
    std::shared_ptr<gameserver::ISession> session) {
    auto system = std::make_shared<MatchmakingSystem>(std::move(socket), std::move(client),
                                                      std::move(session));
    // Runs after make_shared, so the listeners and socket handlers are set up on an object that
    // already has its owner.
    system->Initialize();
    return system;
}

// The token source exists from the start, so OnScopeEnd, StopMatchmakingAsync and OnMatched can
// cancel without a null check even when no search ever ran.
MatchmakingSystem::MatchmakingSystem(std::shared_ptr<gameserver::ISocket> socket,
                                     std::shared_ptr<gameserver::IClient> client,
                                     std::shared_ptr<gameserver::ISession> session)
    : _session(std::move(session)),
      _socket(std::move(socket)),
      _client(std::move(client)),
      _cancellationTokenSource(std::make_shared<tasks::CancellationTokenSource>()) {}

MatchmakingSystem::~MatchmakingSystem() = default;

void MatchmakingSystem::Initialize() {
    EndWith<LoginScope>();
    bool locked = true;
    // LockEvent comes first in the expression so that a refused lock does not keep the later types
    // from being tried.
    ForEachLockedType([&]<class E>() { locked = LockEvent<E>() && locked; });
    if (!locked && Bus())
        log::Warning("MatchmakingSystem: another matchmaking service still holds its events");
    // Takes over the battle mode of the match being rejoined; the next ticket is built with it.
    ListenWith<ReconnectMatchEvent>([](MatchmakingSystem& self, const ReconnectMatchEvent& e) {
        self._battleMode = e.Message.BattleMode;
    });
    // Remembers the reserved pot, which goes into both the query and the numeric properties of the
    // next ticket.
    ListenWith<UpdateUserReservedPotEvent>(
        [](MatchmakingSystem& self, const UpdateUserReservedPotEvent& e) {
            self._lootPotType = e.LootPotType;
        });
    ClaimSlot<IMatchmakingService>();
    if (_socket) {
        // The socket handlers only copy the notice and post it, so OnMatched and OnPresence run
        // where the posted work runs and not inside the socket's callback.
        auto post = Poster();
        const auto matchedHandler = _socket->ReceivedMatchmakerMatched().Add(
            [post](const gameserver::MatchmakerMatched& matched) {
                post([matched](MatchmakingSystem& self) { self.OnMatched(matched); });
            });
        const auto presenceHandler = _socket->ReceivedMatchPresence().Add(
            [post](const gameserver::MatchPresenceEvent& presence) {
                post([presence](MatchmakingSystem& self) { self.OnPresence(presence); });
            });
        AddRelease([socket = _socket, matchedHandler, presenceHandler] {
            socket->ReceivedMatchmakerMatched().Remove(matchedHandler);
            socket->ReceivedMatchPresence().Remove(presenceHandler);
        });
    }
}

void MatchmakingSystem::OnScopeEnd() {
    // A running fallback wait ends with the service.
    _cancellationTokenSource->Cancel();
}

// ---- a search -----------------------------------------------------------------------------

std::string MatchmakingSystem::TicketQuery() const {
    // The battle mode fills two placeholders, {0} and {1}; the pot is written as its integer
    // value. All inserted values are plain numbers, so none can introduce a placeholder for a
    // later step.
    std::string query = MatchmakingSettings::QueryFormat;
    query = Replace(query, "{0}", std::to_string(_battleMode));
    query = Replace(query, "{1}", std::to_string(_battleMode));
    query = Replace(query, "{2}", std::to_string(_rounds));
    query = Replace(query, "{3}", std::to_string(static_cast<std::int32_t>(_lootPotType)));
    return query;
}

int MatchmakingSystem::RandomMilliseconds(int minimum, int maximumExclusive) {
    // An empty or reversed range returns the minimum, because the distribution requires its lower
    // bound not to exceed its upper one. With 1000 and 1003 the result is 1000, 1001 or 1002.
    if (maximumExclusive <= minimum)
        return minimum;
    std::uniform_int_distribution<int> distribution(minimum, maximumExclusive - 1);
    return distribution(_random);
}

tasks::Task<void> MatchmakingSystem::StartMatchmakingAsync() {
    // Each search needs a fresh source, since a cancelled one stays cancelled and would end the
    // new waits at once. The local `search` keeps this search's source even if a later call
    // replaces the field.
    _cancellationTokenSource = std::make_shared<tasks::CancellationTokenSource>();
    _usersPresence.clear();
    const auto search = _cancellationTokenSource;

    UserMatchmakingPropertiesResponse properties;
    try {
        tasks::Task<gameserver::ApiRpc> call =
            gameserver::rpc::Send(*_socket, rpcs::GetMatchmakingProperties);
        const gameserver::ApiRpc answer = co_await call;
        properties = gameserver::rpc::Read(rpcs::GetMatchmakingProperties, answer);
    } catch (const gameserver::ApiResponseException& e) {
        // Only a server refusal is reported here and ends the search; other exceptions pass on to
        // the caller.
        ErrorResponse(e.what());
        co_return;
    }
    log::Info("playerMatchAvailable: {}", properties.PlayerMatchAvailable);

    if (properties.PlayerMatchAvailable) {
        try {
            // These properties describe this player to the matchmaker, while the query says what
            // is wanted of the others. Both are built from the same fields, so a change to one
            // side usually needs the matching change on the other.
            std::map<std::string, std::string> strings{
                {MatchmakingSettings::BattleModeProperty, std::to_string(_battleMode)}};
            std::map<std::string, double> numbers{
                {MatchmakingSettings::MonsterQuantityProperty, _battleMode},
                {MatchmakingSettings::NumberOfRoundsProperty, _rounds},
                {MatchmakingSettings::LootPotProperty, static_cast<double>(_lootPotType)}};
            tasks::Task<gameserver::MatchmakerTicket> add = _socket->AddMatchmakerAsync(
                TicketQuery(), MatchmakingSettings::MinPlayerCount,
                MatchmakingSettings::MaxPlayerCount, std::move(strings), std::move(numbers));
            const gameserver::MatchmakerTicket ticket = co_await add;
            _matchmakerTicket = ticket.Ticket;
        } catch (const std::exception& e) {
            log::Error("MatchmakingSystem: the ticket could not be placed: {}", e.what());
            ErrorResponse(e.what());
            co_return;
        }
        // Has to finish before AwaitMatch starts, because that reads the bot switch and the
        // waiting range. If the refresh is refused, the search goes on with the previous values.
        tasks::Task<void> refresh = RefreshBotSettings();
        co_await refresh;
        // Must be true before the fallback starts: AwaitMatch gives up after its wait when it
        // finds this flag cleared.
        _waitingMatch = true;
        // The task is kept in a field instead of being awaited, so the caller gets control back
        // while the fallback is still waiting.
        _waitMatchTask = AwaitMatch();
        co_return;
    }

    // The upper bound is exclusive, so the + 1 makes the configured maximum itself a possible
    // wait.
    const int wait =
        RandomMilliseconds(NoPlayerWaitMinMilliseconds, NoPlayerWaitMaxMilliseconds + 1);
    // Cancelling the search makes this wait throw. The exception leaves the method, so no NPC
    // match is requested.
    co_await tasks::Delay(wait, search->Token());
    tasks::Task<void> create = CreateMatchWithNpcRpc(false);
    co_await create;
}

tasks::Task<void> MatchmakingSystem::RefreshBotSettings() {
    try {
        tasks::Task<gameserver::ApiRpc> call = gameserver::rpc::Send(*_socket, rpcs::GetBotInfo);
        const gameserver::ApiRpc answer = co_await call;
        const auto info = gameserver::rpc::Read(rpcs::GetBotInfo, answer);
        // The three values are stored only after the whole answer was read, so a refused call
        // cannot leave a mix of old and new settings.
        _botMatchActive = info.BotMatchEnabled;
        _minTimeAwaitingMatch = info.BotMatchMinWaitingPeriodInMiliseconds;
        _maxTimeAwaitingMatch = info.BotMatchMaxWaitingPeriodInMiliseconds;
    } catch (const gameserver::ApiResponseException& e) {
        // The last settings stay.
        ErrorResponse(e.what());
    }
}

tasks::Task<void> MatchmakingSystem::AwaitMatch() {
    if (_match)
        co_return;
    log::Info(
        "AwaitMatch() _botMatchActive: {} _minTimeAwaitingMatch: {} _maxTimeAwaitingMatch: {}",
        _botMatchActive, _minTimeAwaitingMatch, _maxTimeAwaitingMatch);
    // With bot matches switched off there is no fallback, and the ticket stays placed until a
    // match is found or the search is stopped.
    if (!_botMatchActive)
        co_return;
    const auto search = _cancellationTokenSource;
    // The maximum is not included here: 5000 and 8000 give 5000 to 7999, and two equal values give
    // exactly that wait.
    const int wait = RandomMilliseconds(_minTimeAwaitingMatch, _maxTimeAwaitingMatch);
    try {
        co_await tasks::Delay(wait, search->Token());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    // Things may have changed during the wait: a match was joined, a join has started and cleared
    // the flag, or the service has ended. In each case an NPC match would come on top.
    if (_match || !_waitingMatch || IsDisposed())
        co_return;
    // The ticket is withdrawn before the NPC match is requested, so the matchmaker does not pair
    // the player with someone else in the meantime. It is forgotten only once the removal has
    // succeeded.
    if (_matchmakerTicket) {
        std::string ticket = *_matchmakerTicket;
        tasks::Task<void> remove = _socket->RemoveMatchmakerAsync(std::move(ticket));
        co_await remove;
        _matchmakerTicket.reset();
    }
    _waitingMatch = false;
    tasks::Task<void> create = CreateMatchWithNpcRpc(false);
    co_await create;
}

// Asks the server to create the match and announces the id it returns; joining is left to whoever
// handles the event. A refusal is reported and announces nothing.
tasks::Task<void> MatchmakingSystem::CreateMatchWithNpcRpc(bool isTraining) {
    std::string matchId;
    try {
        tasks::Task<gameserver::ApiRpc> call = gameserver::rpc::Send(
            *_socket, rpcs::CreateMatchWithNpc, CreateMatchWithNpcPayload{isTraining});
        const gameserver::ApiRpc answer = co_await call;
        matchId = gameserver::rpc::Read(rpcs::CreateMatchWithNpc, answer).Text;
    } catch (const gameserver::ApiResponseException& e) {
        ErrorResponse(e.what());
        co_return;
    }
    Raise(MatchmakingMatchEvent{json::Text(matchId)});
    // Ends any fallback wait that still belongs to the current search, now that a match exists.
    _cancellationTokenSource->Cancel();
}

tasks::Task<void> MatchmakingSystem::StopMatchmakingAsync() {
    // A search without a ticket, such as one in the short wait before an NPC match, skips this
    // part and is stopped by the cancel below alone.
    if (_matchmakerTicket) {
        std::string ticket = *_matchmakerTicket;
        tasks::Task<void> remove = _socket->RemoveMatchmakerAsync(std::move(ticket));
        co_await remove;
        _matchmakerTicket.reset();
    }
    try {
        _cancellationTokenSource->Cancel();
    } catch (const std::exception& e) {
        log::Error("MatchmakingSystem: the search could not be cancelled: {}", e.what());
    }
}

void MatchmakingSystem::OnMatched(const gameserver::MatchmakerMatched& matched) {
    // Cancelled before the event is raised, so the fallback cannot request an NPC match while
    // listeners react to the real one.
    _cancellationTokenSource->Cancel();
    Raise(MatchmakingMatchEvent{json::Text(matched.MatchId)});
}

// ---- joining and leaving ------------------------------------------------------------------

tasks::Task<void> MatchmakingSystem::JoinMatchAsync(std::string matchId, bool isReconnection) {
    // Cleared before the join is awaited, so a fallback that wakes up during the join does
    // nothing.
    _waitingMatch = false;
    gameserver::Match match;
    try {
        std::string id = matchId;
        tasks::Task<gameserver::Match> join = _socket->JoinMatchAsync(std::move(id));
        match = co_await join;
    } catch (const std::exception& e) {
        // A failed return to an old match is expected, for instance when that match is over: the
        // remembered id is dropped and the player sees no error. A failed normal join is reported.
        if (isReconnection)
            prefs::Preferences::Instance()->DeleteKey(MatchPrefKey);
        else
            ErrorResponse(e.what());
        // The caller learns that nothing was joined.
        throw;
    }
    _match = std::make_shared<gameserver::Match>(std::move(match));
    // The presences of the joined match are added to the shared list, followed by the player's
    // own, which the match record keeps in a separate field. StartMatchmakingAsync is where the
    // list is emptied.
    for (const auto& presence : _match->Presences)
        _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(presence));
    _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(_match->Self));
    // Remembers the match for TryToReconnectToOldMatch. It is stored before the event goes out, so
    // the id is kept even if a listener throws.
    prefs::Preferences::Instance()->SetString(MatchPrefKey, _match->MatchId);
    Raise(AfterJoinMatchEvent{_socket, _match, _session, isReconnection});
}

tasks::Task<void> MatchmakingSystem::LeaveMatchAsync() {
    // The local state is reset only after the server confirmed the leave; after a failure `_match`
    // and the ticket stay as they were.
    if (_match) {
        try {
            std::string id = _match->MatchId;
            tasks::Task<void> leave = _socket->LeaveMatchAsync(std::move(id));
            co_await leave;
            _matchmakerTicket.reset();
            _match.reset();
            _cancellationTokenSource->Cancel();
        } catch (const std::exception& e) {
            ErrorResponse(e.what());
        }
    }
    // Whether or not the leave went through, the per-match services end here.
    Raise(AfterLeaveMatchEvent{});
}

tasks::Task<bool> MatchmakingSystem::TryToReconnectToOldMatch() {
    co_await tasks::SwitchToMainThread();
    auto preferences = prefs::Preferences::Instance();
    const std::string matchId = preferences->GetString(MatchPrefKey);
    if (matchId.empty())
        co_return false;
    try {
        log::Info("TryToReconnect");
        // Passing true makes a failed join silent towards the player; the exception is caught here
        // and becomes the result false.
        tasks::Task<void> join = JoinMatchAsync(matchId, true);
        co_await join;
        co_return true;
    } catch (const std::exception& e) {
        log::Info(std::string("TryToReconnect Error - ") + e.what());
    }
    // JoinMatchAsync has already removed the key when the join itself failed. This also covers an
    // exception thrown after it stored the id again, such as one from a listener of
    // AfterJoinMatchEvent.
    preferences->DeleteKey(MatchPrefKey);
    co_return false;
}

tasks::Task<std::string> MatchmakingSystem::CheckForOngoingMatch() {
    // Nothing is caught here: a refused or unreadable answer reaches the caller as an exception,
    // not as an empty id.
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*_socket, rpcs::GetMatchStillActive);
    const gameserver::ApiRpc answer = co_await call;
    const auto response = gameserver::rpc::Read(rpcs::GetMatchStillActive, answer);
    co_return response.matchActive.Str();
}

tasks::Task<std::string> MatchmakingSystem::FetchUserAvatar(std::string userId) {
    // The NPC's avatar is answered locally, without a request to the server.
    if (userId == NpcUserId)
        co_return std::string(NpcAvatarId);
    std::vector<std::string> ids{userId};
    tasks::Task<std::vector<gameserver::User>> call =
        _client->GetUsersAsync(_session, std::move(ids));
    const std::vector<gameserver::User> users = co_await call;
    // An unknown user is an error for the caller, and the check also protects the front() call
    // below.
    if (users.empty())
        throw std::runtime_error("No user " + userId);
    co_return users.front().AvatarUrl;
}

// ---- notices and reports ------------------------------------------------------------------

void MatchmakingSystem::OnPresence(const gameserver::MatchPresenceEvent& presence) {
    // Joining users are added first, so the enter event raised at the end carries a list that
    // already contains them. Leaves are announced one event per user, joins with a single event
    // for the whole notice.
    for (const auto& joining : presence.Joins)
        _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(joining));
    for (const auto& leaving : presence.Leaves) {
        log::Info("Presence leave message received");
        Raise(PresenceLeaveMatchMessageReceivedEvent{json::Text(leaving.Username)});
    }
    if (!presence.Joins.empty()) {
        log::Info("Presence enter message received");
        Raise(PresenceEnterMatchMessageReceivedEvent(_usersPresence));
    }
}

void MatchmakingSystem::ErrorResponse(const std::string& message, std::function<void()> retry) {
    // Without a connected socket the caller's retry could not succeed, so it is replaced by a
    // request to reconnect. The action looks up the bus when it is pressed and captures nothing of
    // this service, so it still works after the service has ended.
    if (!_socket || !_socket->IsConnected())
        retry = [] {
            if (services::EventBus* bus = services::EventBus::Current())
                bus->Invoke(ReconnectEvent{});
        };
    ResponseErrorEvent report;
    report.ErrorMessage = message;
    report.IsConnectedToInternet = device::IsInternetReachable();
    report.ErrorCallback = std::move(retry);
    Raise(report);
    if (auto auth = services::GetService<IAuthenticationService>())
        auth->SaveErrorLogsAsync(message).Forget();
}

}  // namespace gorvane
