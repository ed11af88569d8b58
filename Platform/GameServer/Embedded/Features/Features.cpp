#include "Platform/GameServer/Embedded/Features/Features.h"

namespace gorvane::gameserver::embedded {

void InstallFeatures(EmbeddedServer& server) {
    InstallSessionFeature(server);
}

std::shared_ptr<EmbeddedServer> CreateEmbeddedServer(const std::filesystem::path& worldFile,
                                                     ServerOptions options) {
    auto server = EmbeddedServer::Create(std::move(options));
    server->LoadWorld(worldFile);
    InstallFeatures(*server);
    return server;
}

}  // namespace gorvane::gameserver::embedded
