#pragma once
// The matchmaking service: finds and joins matches. (Only what the shell uses
// so far; the battle subsystem gives the whole contract.)
#include <string>

#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMatchmakingService {
public:
    virtual ~IMatchmakingService() = default;

    // Joins the match `matchId` on the realtime socket; `isReconnection` when
    // it rejoins a match the player was already in.
    virtual tasks::Task<void> JoinMatchAsync(std::string matchId, bool isReconnection) = 0;
};

}  // namespace gorvane
