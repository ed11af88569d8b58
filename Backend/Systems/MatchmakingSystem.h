#pragma once
// The matchmaking service (IMatchmakingService): one instance per login, created by the delivery
// of AfterLoginEvent and disposed on LogoutEvent, AfterLogoutEvent or StartReautheticationEvent.
//
// A search asks the server whether player matches are available. When they are, it places a
// two-player ticket and, unless the server turned the fallback off, waits a random time within
// the server's bounds before it takes the ticket back and asks for a computer match; otherwise
// it asks for a computer match after 3000 to 7499 ms. The matcher's notice, a created computer
// match and a stop end the waits (one cancellation source per search). Waits are frame-timed.
//
// Its bus listeners, event locks, socket handlers and locator slot are those of a scoped service
// of the login scope (Backend/Services/ServiceScopes.h).
//
// The matchmaker-matched and match-presence notices arrive on the socket's receive thread and are
// only posted to the main thread. A leave raises AfterLeaveMatchEvent when the socket's leave has
// ended, whether it succeeded or not, so the per-match services end and a later match of the same
// login starts clean.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Backend/Payloads/CreateMatchWithNpcPayload.h"
#include "Backend/Services/IMatchmakingService.h"
#include "Backend/Types/Markers.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Notice.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Json/Types.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Cancellation.h"

namespace gorvane {

struct AfterLoginEvent;

// The constants of a search.
struct MatchmakingSettings {
    static constexpr int MinPlayerCount = 2;
    static constexpr int MaxPlayerCount = 2;
    static constexpr const char* QueryFormat =
        "+properties.battleMode:{0} +properties.monsterQuantity:{1} "
        "+properties.numberOfRounds:{2} +properties.lootPot:{3}";
    static constexpr const char* BattleModeProperty = "battleMode";
    static constexpr const char* MonsterQuantityProperty = "monsterQuantity";
    static constexpr const char* NumberOfRoundsProperty = "numberOfRounds";
    static constexpr const char* LootPotProperty = "lootPot";
};

class MatchmakingSystem : public IMatchmakingService,
                          public std::enable_shared_from_this<MatchmakingSystem>,
                          public services::ScopedService<MatchmakingSystem> {
public:
    static constexpr const char* MatchPrefKey = "currentMatchId";
    static constexpr const char* NpcUserId = "npc";
    static constexpr const char* NpcAvatarId = "MaleTrainer_4";
    // The wait before a computer match when no player match is available: [min, max].
    static constexpr int NoPlayerWaitMinMilliseconds = 3000;
    static constexpr int NoPlayerWaitMaxMilliseconds = 7499;

    static std::shared_ptr<MatchmakingSystem> Provide(
        std::shared_ptr<gameserver::ISocket> socket, std::shared_ptr<gameserver::IClient> client,
        std::shared_ptr<gameserver::ISession> session);

    MatchmakingSystem(std::shared_ptr<gameserver::ISocket> socket,
                      std::shared_ptr<gameserver::IClient> client,
                      std::shared_ptr<gameserver::ISession> session);
    ~MatchmakingSystem() override;
    MatchmakingSystem(const MatchmakingSystem&) = delete;
    MatchmakingSystem& operator=(const MatchmakingSystem&) = delete;

    std::string MatchPrefProperty() const override { return MatchPrefKey; }
    tasks::Task<void> StartMatchmakingAsync() override;
    tasks::Task<void> StopMatchmakingAsync() override;
    tasks::Task<void> JoinMatchAsync(std::string matchId, bool isReconnection) override;
    tasks::Task<void> LeaveMatchAsync() override;
    std::vector<std::shared_ptr<gameserver::UserPresence>> GetUserPresences() const override {
        return _usersPresence;
    }
    tasks::Task<bool> TryToReconnectToOldMatch() override;
    tasks::Task<void> CreateMatchWithNpcRpc(bool isTraining) override;
    tasks::Task<std::string> CheckForOngoingMatch() override;
    std::shared_ptr<gameserver::Match> FetchMatch() const override { return _match; }
    tasks::Task<std::string> FetchUserAvatar(std::string userId) override;
    std::int32_t FetchBattleMode() const override { return _battleMode; }
    void SetBattleMode(std::int32_t battleMode) override { _battleMode = battleMode; }
    void SetNumberRound(std::int32_t numberRounds) override { _rounds = numberRounds; }
    void SetLootPotType(LootPotType lootPotType) override { _lootPotType = lootPotType; }
    // Ends the service (also at the end of its login scope); a second call finds nothing left
    // to undo.
    void Dispose() override { ScopeCore::Dispose(); }
    using ScopeCore::IsDisposed;

    // The ticket's query for the current choices.
    std::string TicketQuery() const;
    bool IsWaitingMatch() const { return _waitingMatch; }
    std::optional<std::string> Ticket() const { return _matchmakerTicket; }
    // For tests: the random source of the waits.
    void SeedRandom(std::uint32_t seed) { _random.seed(seed); }

private:
    void Initialize();
    void OnScopeEnd() override;
    tasks::Task<void> RefreshBotSettings();
    tasks::Task<void> AwaitMatch();
    void ErrorResponse(const std::string& message, std::function<void()> retry = nullptr);
    void OnMatched(const gameserver::MatchmakerMatched& matched);
    void OnPresence(const gameserver::MatchPresenceEvent& presence);
    int RandomMilliseconds(int minimum, int maximumExclusive);

    bool _botMatchActive = true;
    std::int32_t _minTimeAwaitingMatch = 10000;
    std::int32_t _maxTimeAwaitingMatch = 30000;
    std::int32_t _battleMode = 1;
    std::int32_t _rounds = 1;
    LootPotType _lootPotType = LootPotType::Whale;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::shared_ptr<gameserver::IClient> _client;
    bool _waitingMatch = false;
    std::optional<std::string> _matchmakerTicket;
    std::shared_ptr<gameserver::Match> _match;
    std::vector<std::shared_ptr<gameserver::UserPresence>> _usersPresence;
    tasks::Task<void> _waitMatchTask;
    std::shared_ptr<tasks::CancellationTokenSource> _cancellationTokenSource;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace gorvane
