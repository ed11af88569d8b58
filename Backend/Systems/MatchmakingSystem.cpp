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
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Settings/RPCSettings.h"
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

template <class F>
void ForEachLockedType(F&& each) {
    each.template operator()<MatchmakingMatchEvent>();
    each.template operator()<AfterJoinMatchEvent>();
    each.template operator()<AfterLeaveMatchEvent>();
    each.template operator()<PresenceEnterMatchMessageReceivedEvent>();
    each.template operator()<PresenceLeaveMatchMessageReceivedEvent>();
}

std::string Replace(std::string text, const std::string& token, const std::string& value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------

void MatchmakingSystem::Setup() {
    services::EventBus* bus = services::EventBus::Current();
    if (!bus)
        return;
    bus->Subscribe<AfterLoginEvent>(&MatchmakingSystem::HandleAfterLoginEvent);
}

void MatchmakingSystem::HandleAfterLoginEvent(const AfterLoginEvent& e) {
    services::RegisterService<IMatchmakingService>(Provide(e.Socket, e.Client, e.Session));
}

std::shared_ptr<MatchmakingSystem> MatchmakingSystem::Provide(
    std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::IClient> client,
    std::shared_ptr<gameserver::ISession> session) {
    auto system = std::make_shared<MatchmakingSystem>(std::move(socket), std::move(client),
                                                      std::move(session));
    system->Initialize();
    return system;
}

MatchmakingSystem::MatchmakingSystem(std::shared_ptr<gameserver::ISocket> socket,
                                     std::shared_ptr<gameserver::IClient> client,
                                     std::shared_ptr<gameserver::ISession> session)
    : _eventService(services::EventBus::Current()),
      _session(std::move(session)),
      _socket(std::move(socket)),
      _client(std::move(client)),
      _cancellationTokenSource(std::make_shared<tasks::CancellationTokenSource>()) {}

MatchmakingSystem::~MatchmakingSystem() {
    if (_socket) {
        _socket->ReceivedMatchmakerMatched().Remove(_matchedHandler);
        _socket->ReceivedMatchPresence().Remove(_presenceHandler);
    }
}

void MatchmakingSystem::Initialize() {
    std::weak_ptr<MatchmakingSystem> weak = weak_from_this();
    if (services::EventBus* bus = Bus()) {
        bool locked = true;
        ForEachLockedType([&]<class E>() { locked = bus->Lock<E>(_eventKey) && locked; });
        _locked = true;
        if (!locked)
            log::Warning("MatchmakingSystem: another matchmaking service still holds its events");
        auto dispose = [weak](const auto&) {
            if (auto self = weak.lock())
                self->Dispose();
        };
        _eventHandles.push_back(bus->Subscribe<AfterLogoutEvent>(dispose));
        _eventHandles.push_back(bus->Subscribe<StartReautheticationEvent>(dispose));
        _eventHandles.push_back(bus->Subscribe<ReconnectMatchEvent>([weak](const auto& e) {
            if (auto self = weak.lock())
                self->_battleMode = e.Message.BattleMode;
        }));
        _eventHandles.push_back(bus->Subscribe<UpdateUserReservedPotEvent>([weak](const auto& e) {
            if (auto self = weak.lock())
                self->_lootPotType = e.LootPotType;
        }));
        _eventHandles.push_back(bus->Subscribe<LogoutEvent>(dispose));
    }
    if (_socket) {
        tasks::Scheduler* scheduler = tasks::Scheduler::Current();
        _matchedHandler = _socket->ReceivedMatchmakerMatched().Add(
            [weak, scheduler](const gameserver::MatchmakerMatched& matched) {
                if (scheduler)
                    scheduler->Post([weak, matched] {
                        if (auto self = weak.lock())
                            self->OnMatched(matched);
                    });
            });
        _presenceHandler = _socket->ReceivedMatchPresence().Add(
            [weak, scheduler](const gameserver::MatchPresenceEvent& presence) {
                if (scheduler)
                    scheduler->Post([weak, presence] {
                        if (auto self = weak.lock())
                            self->OnPresence(presence);
                    });
            });
    }
}

services::EventBus* MatchmakingSystem::Bus() const {
    return services::EventBus::IfCurrent(_eventService);
}

void MatchmakingSystem::Dispose() {
    if (_disposed)
        return;
    _disposed = true;
    _cancellationTokenSource->Cancel();
    if (_socket) {
        _socket->ReceivedMatchmakerMatched().Remove(_matchedHandler);
        _socket->ReceivedMatchPresence().Remove(_presenceHandler);
    }
    _matchedHandler = _presenceHandler = 0;
    if (services::EventBus* bus = Bus()) {
        if (_locked)
            ForEachLockedType([&]<class E>() { bus->Unlock<E>(_eventKey); });
        for (const auto& handle : _eventHandles)
            bus->Remove(handle);
    }
    _locked = false;
    _eventHandles.clear();
    services::ClearServiceIfMine<IMatchmakingService>(this);
}

// ---- a search -----------------------------------------------------------------------------

std::string MatchmakingSystem::TicketQuery() const {
    std::string query = MatchmakingSettings::QueryFormat;
    query = Replace(query, "{0}", std::to_string(_battleMode));
    query = Replace(query, "{1}", std::to_string(_battleMode));
    query = Replace(query, "{2}", std::to_string(_rounds));
    query = Replace(query, "{3}", std::to_string(static_cast<std::int32_t>(_lootPotType)));
    return query;
}

int MatchmakingSystem::RandomMilliseconds(int minimum, int maximumExclusive) {
    if (maximumExclusive <= minimum)
        return minimum;
    std::uniform_int_distribution<int> distribution(minimum, maximumExclusive - 1);
    return distribution(_random);
}

tasks::Task<void> MatchmakingSystem::StartMatchmakingAsync() {
    _cancellationTokenSource = std::make_shared<tasks::CancellationTokenSource>();
    _usersPresence.clear();
    const auto search = _cancellationTokenSource;

    UserMatchmakingPropertiesResponse properties;
    try {
        std::string id(RPCSettings::GET_MATCHMAKING_PROPERTIES_RPC_ID);
        tasks::Task<gameserver::ApiRpc> call = _socket->RpcAsync(std::move(id));
        const gameserver::ApiRpc answer = co_await call;
        properties = json::FromJson<UserMatchmakingPropertiesResponse>(answer.Payload.value_or("{}"));
    } catch (const gameserver::ApiResponseException& e) {
        ErrorResponse(e.what());
        co_return;
    }
    log::Info("playerMatchAvailable: {}", properties.PlayerMatchAvailable);

    if (properties.PlayerMatchAvailable) {
        try {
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
        tasks::Task<void> refresh = RefreshBotSettings();
        co_await refresh;
        _waitingMatch = true;
        _waitMatchTask = AwaitMatch();
        co_return;
    }

    const int wait = RandomMilliseconds(NoPlayerWaitMinMilliseconds, NoPlayerWaitMaxMilliseconds + 1);
    co_await tasks::Delay(wait, search->Token());
    tasks::Task<void> create = CreateMatchWithNpcRpc(false);
    co_await create;
}

tasks::Task<void> MatchmakingSystem::RefreshBotSettings() {
    try {
        std::string id(RPCSettings::GET_BOT_INFO_NPC_RPC_ID);
        tasks::Task<gameserver::ApiRpc> call = _socket->RpcAsync(std::move(id));
        const gameserver::ApiRpc answer = co_await call;
        const auto info = json::FromJson<BotMatchInfoResponse>(answer.Payload.value_or("{}"));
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
    log::Info("AwaitMatch() _botMatchActive: {} _minTimeAwaitingMatch: {} _maxTimeAwaitingMatch: {}",
              _botMatchActive, _minTimeAwaitingMatch, _maxTimeAwaitingMatch);
    if (!_botMatchActive)
        co_return;
    const auto search = _cancellationTokenSource;
    const int wait = RandomMilliseconds(_minTimeAwaitingMatch, _maxTimeAwaitingMatch);
    try {
        co_await tasks::Delay(wait, search->Token());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    if (_match || !_waitingMatch || _disposed)
        co_return;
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

tasks::Task<void> MatchmakingSystem::CreateMatchWithNpcRpc(bool isTraining) {
    std::string matchId;
    try {
        std::string id(RPCSettings::CREATE_MATCH_WITH_NPC_RPC_ID);
        std::optional<std::string> body = json::ToJson(CreateMatchWithNpcPayload{isTraining});
        tasks::Task<gameserver::ApiRpc> call = _socket->RpcAsync(std::move(id), std::move(body));
        const gameserver::ApiRpc answer = co_await call;
        matchId = answer.Payload.value_or("");
    } catch (const gameserver::ApiResponseException& e) {
        ErrorResponse(e.what());
        co_return;
    }
    if (services::EventBus* bus = Bus())
        bus->Invoke(MatchmakingMatchEvent{json::Text(matchId)}, &_eventKey);
    _cancellationTokenSource->Cancel();
}

tasks::Task<void> MatchmakingSystem::StopMatchmakingAsync() {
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
    if (_disposed)
        return;
    _cancellationTokenSource->Cancel();
    if (services::EventBus* bus = Bus())
        bus->Invoke(MatchmakingMatchEvent{json::Text(matched.MatchId)}, &_eventKey);
}

// ---- joining and leaving ------------------------------------------------------------------

tasks::Task<void> MatchmakingSystem::JoinMatchAsync(std::string matchId, bool isReconnection) {
    _waitingMatch = false;
    gameserver::Match match;
    try {
        std::string id = matchId;
        tasks::Task<gameserver::Match> join = _socket->JoinMatchAsync(std::move(id));
        match = co_await join;
    } catch (const std::exception& e) {
        if (isReconnection)
            prefs::Preferences::Instance()->DeleteKey(MatchPrefKey);
        else
            ErrorResponse(e.what());
        co_return;
    }
    _match = std::make_shared<gameserver::Match>(std::move(match));
    for (const auto& presence : _match->Presences)
        _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(presence));
    _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(_match->Self));
    prefs::Preferences::Instance()->SetString(MatchPrefKey, _match->MatchId);
    if (services::EventBus* bus = Bus())
        bus->Invoke(AfterJoinMatchEvent{_socket, _match, _session, isReconnection}, &_eventKey);
}

tasks::Task<void> MatchmakingSystem::LeaveMatchAsync() {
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
    if (services::EventBus* bus = Bus())
        bus->Invoke(AfterLeaveMatchEvent{}, &_eventKey);
}

tasks::Task<bool> MatchmakingSystem::TryToReconnectToOldMatch() {
    co_await tasks::SwitchToMainThread();
    auto preferences = prefs::Preferences::Instance();
    const std::string matchId = preferences->GetString(MatchPrefKey);
    if (matchId.empty())
        co_return false;
    try {
        log::Info("TryToReconnect");
        tasks::Task<void> join = JoinMatchAsync(matchId, true);
        co_await join;
        co_return true;
    } catch (const std::exception& e) {
        log::Info(std::string("TryToReconnect Error - ") + e.what());
    }
    preferences->DeleteKey(MatchPrefKey);
    co_return false;
}

tasks::Task<std::string> MatchmakingSystem::CheckForOngoingMatch() {
    tasks::Task<gameserver::ApiRpc> call = _socket->RpcAsync(GetMatchStillActiveRpcId);
    const gameserver::ApiRpc answer = co_await call;
    const auto response = json::FromJson<MatchStillActiveResponse>(answer.Payload.value_or("{}"));
    co_return response.matchActive.Str();
}

tasks::Task<std::string> MatchmakingSystem::FetchUserAvatar(std::string userId) {
    if (userId == NpcUserId)
        co_return std::string(NpcAvatarId);
    std::vector<std::string> ids{userId};
    tasks::Task<std::vector<gameserver::User>> call = _client->GetUsersAsync(_session, std::move(ids));
    const std::vector<gameserver::User> users = co_await call;
    if (users.empty())
        throw std::runtime_error("No user " + userId);
    co_return users.front().AvatarUrl;
}

// ---- notices and reports ------------------------------------------------------------------

void MatchmakingSystem::OnPresence(const gameserver::MatchPresenceEvent& presence) {
    if (_disposed)
        return;
    for (const auto& joining : presence.Joins)
        _usersPresence.push_back(std::make_shared<gameserver::UserPresence>(joining));
    services::EventBus* bus = Bus();
    for (const auto& leaving : presence.Leaves) {
        log::Info("Presence leave message received");
        if (bus)
            bus->Invoke(PresenceLeaveMatchMessageReceivedEvent{json::Text(leaving.Username)},
                        &_eventKey);
    }
    if (!presence.Joins.empty()) {
        log::Info("Presence enter message received");
        if (bus)
            bus->Invoke(PresenceEnterMatchMessageReceivedEvent(_usersPresence), &_eventKey);
    }
}

void MatchmakingSystem::ErrorResponse(const std::string& message, std::function<void()> retry) {
    if (!_socket || !_socket->IsConnected())
        retry = [] {
            if (services::EventBus* bus = services::EventBus::Current())
                bus->Invoke(ReconnectEvent{});
        };
    if (services::EventBus* bus = Bus()) {
        ResponseErrorEvent report;
        report.ErrorMessage = message;
        report.IsConnectedToInternet = device::IsInternetReachable();
        report.ErrorCallback = std::move(retry);
        bus->Invoke(report);
    }
    if (auto auth = services::GetService<IAuthenticationService>())
        auth->SaveErrorLogsAsync(message).Forget();
}

}  // namespace gorvane
