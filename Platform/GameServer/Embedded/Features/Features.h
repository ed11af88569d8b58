#pragma once
// Making the embedded server that stands in for the game server: its world file loaded. The
// game's RPC and match handlers are registered over it by the Server library, each area in its
// own Install function (Server/DefaultEmbeddedServer.cpp); sample data for an area goes in a
// seed file under data/ServerWorld/Default/.
#include "Platform/GameServer/Embedded/EmbeddedServer.h"

namespace gorvane::gameserver::embedded {

// A server with the world file loaded.
std::shared_ptr<EmbeddedServer> CreateEmbeddedServer(const std::filesystem::path& worldFile,
                                                     ServerOptions options = {});

}  // namespace gorvane::gameserver::embedded
