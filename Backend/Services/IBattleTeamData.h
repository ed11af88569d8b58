#pragma once
// The teams the player takes into battle: saved teams, the current teams and the battle
// monsters of a mode.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include "Backend/Dbos/BattleTeamDbo.h"
#include "Backend/Payloads/SetBattleMonstersPayload.h"
#include "Backend/Payloads/SetBattleTeamPayload.h"
#include "Backend/Payloads/SetBattleTeamsToBattlePayload.h"
#include "Backend/Responses/GetLastBattleTeamResponse.h"
#include "Backend/Responses/SetBattleMonstersResponse.h"
#include "Backend/Responses/SetBattleTeamResponse.h"
#include "Backend/Responses/SetBattleTeamsToBattleResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IBattleTeamData : public UserDataViews {
public:
    virtual ~IBattleTeamData() = default;

    // "setBattleMonstersRpc": the monsters the player takes into battle for a battle mode.
    virtual tasks::Task<SetBattleMonstersResponse> SetBattleMonstersAsync(
        SetBattleMonstersPayload payload) = 0;
    // "setBattleTeamToBattleRpc": names the saved team to use for a battle mode.
    virtual tasks::Task<SetBattleTeamsToBattleResponse> SetBattleTeamToBattleAsync(
        SetBattleTeamsToBattlePayload payload) = 0;
    // "setBattleTeamRpc": saves a named battle team (the saved-team cache is not changed).
    virtual tasks::Task<SetBattleTeamResponse> SetBattleTeamAsync(SetBattleTeamPayload payload) = 0;
    // Reloads the current teams from the account metadata.
    virtual tasks::Task<ReadOnlyList<BattleTeamDbo>> FetchCurrentBattleTeamAsync() = 0;
    // The saved battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchBattleTeams() = 0;
    // The current battle teams, live.
    virtual ReadOnlyList<BattleTeamDbo> FetchCurrentBattleTeam() = 0;
    // "getBattleTeamRpc": the last battle team.
    virtual tasks::Task<GetLastBattleTeamResponse> GetLastBattleTeamRpc() = 0;
};

}  // namespace gorvane
