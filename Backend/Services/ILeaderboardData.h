#pragma once
// Leaderboards and tournaments.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <string>
#include <vector>

#include "Backend/Services/UserDataViews.h"
#include "Backend/Struct/LeaderboardObject.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class ILeaderboardData : public UserDataViews {
public:
    virtual ~ILeaderboardData() = default;

    // Every record of a leaderboard.
    virtual tasks::Task<std::vector<LeaderboardObject>> LeaderboardCall(
        std::string leaderboardId) = 0;
    // The player's own row of a leaderboard.
    virtual tasks::Task<LeaderboardObject> LeaderboardSelfCall(std::string leaderboardId) = 0;
    // One page of a tournament.
    virtual tasks::Task<std::vector<LeaderboardObject>> TournamentCall(
        std::string tournamentId) = 0;
    // The player's own row of a tournament.
    virtual tasks::Task<LeaderboardObject> TournamentSelfCall(std::string tournamentId) = 0;
};

}  // namespace gorvane
