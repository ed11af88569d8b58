#pragma once
// The matchmaking service: finds and joins matches for the signed-in player, one instance per
// login. It holds the choices for the next search, places a two-player matchmaker ticket, falls
// back to a match against the computer, joins, leaves, and remembers the last joined match.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Backend/Types/LootPotType.h"
#include "Platform/GameServer/Fwd.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMatchmakingService {
public:
    virtual ~IMatchmakingService() = default;

    // The device-preferences key of the last joined match: "currentMatchId".
    virtual std::string MatchPrefProperty() const = 0;
    // Starts a search: a matchmaker ticket with a computer fallback, or (when no player match
    // is available) a computer match after a short random wait.
    virtual tasks::Task<void> StartMatchmakingAsync() = 0;
    // Removes the ticket of the running search and ends its waits.
    virtual tasks::Task<void> StopMatchmakingAsync() = 0;
    // Joins the match `matchId` on the realtime socket; `isReconnection` when it rejoins a match
    // the player was already in. A join raises AfterJoinMatchEvent; a failed one (reported to
    // the player for a first join) fails the task.
    virtual tasks::Task<void> JoinMatchAsync(std::string matchId, bool isReconnection) = 0;
    // Leaves the joined match, then raises AfterLeaveMatchEvent (also when the leave failed).
    virtual tasks::Task<void> LeaveMatchAsync() = 0;
    // The presences recorded for the current match.
    virtual std::vector<std::shared_ptr<gameserver::UserPresence>> GetUserPresences() const = 0;
    // Rejoins the match stored under "currentMatchId"; false when there is none or it failed.
    virtual tasks::Task<bool> TryToReconnectToOldMatch() = 0;
    // Asks the server for a match against the computer; its id comes as MatchmakingMatchEvent.
    virtual tasks::Task<void> CreateMatchWithNpcRpc(bool isTraining) = 0;
    // The id of the player's unfinished match on the server ("" when there is none).
    virtual tasks::Task<std::string> CheckForOngoingMatch() = 0;
    virtual std::shared_ptr<gameserver::Match> FetchMatch() const = 0;
    // A user's avatar id ("MaleTrainer_4" for the computer, "npc").
    virtual tasks::Task<std::string> FetchUserAvatar(std::string userId) = 0;
    virtual std::int32_t FetchBattleMode() const = 0;
    virtual void SetBattleMode(std::int32_t battleMode) = 0;
    virtual void SetNumberRound(std::int32_t numberRounds) = 0;
    virtual void SetLootPotType(LootPotType lootPotType) = 0;
    virtual void Dispose() = 0;
};

}  // namespace gorvane
