/*
 * Builds an embedded server from the options and loads its world file before returning it, so
 * callers never receive it unloaded.
 */
#include "Platform/GameServer/Embedded/Features/Features.h"

namespace gorvane::gameserver::embedded {

std::shared_ptr<EmbeddedServer> CreateEmbeddedServer(const std::filesystem::path& worldFile,
                                                     ServerOptions options) {
    auto server = EmbeddedServer::Create(std::move(options));
    server->LoadWorld(worldFile);
    return server;
}

}  // namespace gorvane::gameserver::embedded
