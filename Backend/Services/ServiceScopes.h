#pragma once
// The game's service scopes (see services::ScopedService).
//
// A per-login service is created on AfterLoginEvent and ends at the logout
// (asked for or done) or when re-authentication starts. A per-match service
// is created on AfterJoinMatchEvent and ends on AfterLeaveMatchEvent, when its
// match needs a rejoin (MatchRejoinNeededEvent), or with the login it belongs to.
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

using services::AppScope;

struct LoginScope {
    using Ends = services::EventList<LogoutEvent, AfterLogoutEvent, StartReautheticationEvent>;
};

struct MatchScope {
    using Ends = services::EventList<AfterLeaveMatchEvent, MatchRejoinNeededEvent, LogoutEvent,
                                     AfterLogoutEvent, StartReautheticationEvent>;
};

}  // namespace gorvane
