#pragma once
// New monsters: generating, re-rolling and the first re-rolls of a new monster.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <string>

#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterCreationData : public UserDataViews {
public:
    virtual ~IMonsterCreationData() = default;

    // "randomizeAttributeRpc": re-rolls a new monster's attribute points; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialDNAPointsAsync(std::string nftId) = 0;
    // "randomizeGenesisRpc": re-rolls a new monster's genesis; "True" or "False".
    virtual tasks::Task<std::string> RandomizerInitialGenesisAsync(std::string nftId) = 0;
    // "generateMonsterForUserRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> GenerateMonsterAsync() = 0;
    // "rerollMonsterRpc"; raises MonsterCompleteReloadEvent on success.
    virtual tasks::Task<void> RerollMonster(std::string id) = 0;
};

}  // namespace gorvane
