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

// Created on first use in the running world and kept until that world is torn down (every
// world has its own); none (logged) when the sample world cannot be loaded, and none outside a
// world. The first use is the first sign-in (or whatever else asks for it first): the login
// screen opens without it. Main thread.
std::shared_ptr<gameserver::embedded::EmbeddedServer> DefaultEmbeddedServer();
// The running world's server if it has been created, without creating it: what a frame waits
// on (a world that was never loaded has sent nothing). Main thread.
std::shared_ptr<gameserver::embedded::EmbeddedServer> CreatedDefaultEmbeddedServer();
// The battles of that server (their faults are the front end's to switch); none without it.
std::shared_ptr<battle::BattleServer> DefaultBattleServer();
// Makes `server` and its `battles` the running world's default ones: a server that outlives one
// run of the client and serves the next, as a real one does.
void UseDefaultEmbeddedServer(std::shared_ptr<gameserver::embedded::EmbeddedServer> server,
                              std::shared_ptr<battle::BattleServer> battles);

}  // namespace gorvane
