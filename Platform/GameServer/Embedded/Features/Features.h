#pragma once
// The embedded server's game features: the RPC handlers (and match handlers)
// that stand in for the real game server's logic. Each feature registers its
// handlers in its own file, in one Install<Feature>Feature function; add the
// call to InstallFeatures when adding a feature. Sample data for a feature
// goes in a seed file under data/ServerWorld/Default/.
#include "Platform/GameServer/Embedded/EmbeddedServer.h"

namespace gorvane::gameserver::embedded {

// Installs every feature below.
void InstallFeatures(EmbeddedServer& server);

// Session upkeep: "userEnterOnlineStatusRpc", "getUsersCountOnlineStatusRpc",
// "saveErrorLogsRpc", "getServerVersionRpc" (the world setting "serverVersion").
void InstallSessionFeature(EmbeddedServer& server);

// A server with the world file loaded and every feature installed.
std::shared_ptr<EmbeddedServer> CreateEmbeddedServer(const std::filesystem::path& worldFile,
                                                     ServerOptions options = {});

}  // namespace gorvane::gameserver::embedded
