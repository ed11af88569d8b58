/*
 * Builds the embedded server from the default world file on the first call, installs the backend's
 * handlers on it and returns that same instance to later callers.
 */
#include "Backend/Systems/Embedded/DefaultEmbeddedServer.h"

#include <exception>

#include "Backend/Systems/Embedded/AccountRpcs.h"
#include "Backend/Systems/Embedded/AuthenticationRpcs.h"
#include "Backend/Systems/Embedded/InventoryRpcs.h"
#include "Backend/Systems/Embedded/MonsterAnimationRpcs.h"
#include "Backend/Systems/Embedded/PlayerDataHandlers.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/Log/Log.h"

namespace gorvane {

std::shared_ptr<gameserver::embedded::EmbeddedServer> DefaultEmbeddedServer() {
    static std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    static bool tried = false;
    if (tried)
        return server;
    // Set before the attempt, which makes a failure final: later calls return null without reading
    // the world file again.
    tried = true;
    try {
        auto created = gameserver::embedded::CreateEmbeddedServer(data::DataAssets::DefaultRoot() /
                                                                  "ServerWorld" / "Default.json");
        AuthenticationRpcs::Install(*created);
        PlayerDataHandlers::Install(*created);
        InventoryRpcs::Install(*created);
        AccountRpcs::Install(*created);
        MonsterAnimationRpcs::Install(*created);
        // Published only after the last installer has run, so an exception halfway leaves the
        // result null and not a server with part of its handlers.
        server = std::move(created);
    } catch (const std::exception& e) {
        log::Error("DefaultEmbeddedServer: the sample world could not be loaded: {}", e.what());
    }
    return server;
}

}  // namespace gorvane
