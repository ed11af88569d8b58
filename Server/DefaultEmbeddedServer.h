#pragma once
// The in-process game server the client runs on when the composition chose no transport: the
// sample world of the data folder with every server feature and the session RPCs installed.
#include <memory>

namespace gorvane::gameserver::embedded {
class EmbeddedServer;
}

namespace gorvane::battle {
class BattleServer;
}

namespace gorvane {

// Created on first use and kept for the run; none (logged) when the sample world cannot be
// loaded. Main thread.
std::shared_ptr<gameserver::embedded::EmbeddedServer> DefaultEmbeddedServer();
// The battles of that server (their faults are the front end's to switch); none without it.
std::shared_ptr<battle::BattleServer> DefaultBattleServer();

}  // namespace gorvane
