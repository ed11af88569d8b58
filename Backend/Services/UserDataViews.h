#pragma once
// The player data service: the client's one gateway to the player's data on the game server
// (RPCs, the player's storage objects, the account, leaderboards, notifications). It is split by
// area into pure interfaces (IMonsterRosterData, IMonsterCreationData, IMonsterGrowthData,
// IBattleTeamData, IInventoryData, IWalletData, ILeaderboardData, IAccountData, IInboxData,
// IProgressData); one instance per login implements them all (IUserDatabaseService.h) and is
// registered in the service locator under each area. Callers look up the area they use.
//
// Caches are handed out as the live containers behind read-only views (the battle-item slots
// and the level rewards as the plain map), never as copies: a view kept by a caller shows later
// refreshes. A refresh replaces a cache's contents in one step on the main thread once its
// whole answer has arrived and been read; when refreshes overlap, the last to complete wins. A
// refresh that fails (transport, server, or an answer that does not read) leaves the cache as
// it was.
//
// Every operation is called on the main thread; the awaitable ones complete there. Server
// failures are reported on the shared error path (ResponseErrorEvent) as each operation says.
#include <memory>
#include <vector>

#include "Platform/Json/Types.h"

namespace gorvane {

// The read-only views every area hands its caches out as.
struct UserDataViews {
    template <class T>
    using ReadOnlyList = std::shared_ptr<const std::vector<T>>;
    template <class K, class V>
    using ReadOnlyMap = std::shared_ptr<const json::OrderedMap<K, V>>;
};

}  // namespace gorvane
