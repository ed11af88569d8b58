/*
 * Gives the running world its embedded server, either built from the sample world on first request
 * or handed in by the caller. Both ways fill the same per-world slot, which the other functions
 * read. The build loads the world, installs the features on it and then adds the chat samples; a
 * failure at any step is logged and leaves the world without a server.
 */
#include "Server/DefaultEmbeddedServer.h"

#include <exception>
#include <utility>

#include "Platform/Context/WorldContext.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/Features/Features.h"
#include "Platform/Log/Log.h"
#include "Server/AccountRpcs.h"
#include "Server/AuthenticationRpcs.h"
#include "Server/Battle/BattleServer.h"
#include "Server/Chat/ChatRpcs.h"
#include "Server/InventoryRpcs.h"
#include "Server/MonsterAnimationRpcs.h"
#include "Server/PlayerDataHandlers.h"
#include "Server/PurchaseRpcs.h"
#include "Server/WheelRpcs.h"

namespace gorvane {

namespace {
// The world's server: made on first use, with its battles (and their seed), and dropped with
// the world.
struct DefaultServer {
    // Tells "not attempted yet" from "attempted and failed", as server is null in both cases.
    bool tried = false;
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<battle::BattleServer> battles;
};
// The running world's (none outside a world).
DefaultServer* Slot() {
    context::WorldContext* world = context::WorldContext::Current();
    return world ? &world->GetOrEmplace<DefaultServer>() : nullptr;
}
}  // namespace

std::shared_ptr<battle::BattleServer> DefaultBattleServer() {
    // The first call may create the server, which fills battles as well. A non-null result also
    // proves that there is a running world, so Slot() can be dereferenced.
    return DefaultEmbeddedServer() ? Slot()->battles : nullptr;
}

void UseDefaultEmbeddedServer(std::shared_ptr<gameserver::embedded::EmbeddedServer> server,
                              std::shared_ptr<battle::BattleServer> battles) {
    auto& slot = context::WorldContext::Running().GetOrEmplace<DefaultServer>();
    // Without this mark the next DefaultEmbeddedServer call would load the sample world and
    // replace the server given here.
    slot.tried = true;
    slot.server = std::move(server);
    slot.battles = std::move(battles);
}

std::shared_ptr<gameserver::embedded::EmbeddedServer> CreatedDefaultEmbeddedServer() {
    DefaultServer* found = Slot();
    return found ? found->server : nullptr;
}

std::shared_ptr<gameserver::embedded::EmbeddedServer> DefaultEmbeddedServer() {
    DefaultServer* found = Slot();
    if (!found)
        return nullptr;
    DefaultServer& slot = *found;
    if (slot.tried)
        return slot.server;
    // Set before the attempt, so a failed load is not repeated: later calls return null at once
    // and the error is logged a single time.
    slot.tried = true;
    try {
        const auto world = data::DataAssets::DefaultRoot() / "ServerWorld";
        auto created = gameserver::embedded::CreateEmbeddedServer(world / "Default.json");
        AuthenticationRpcs::Install(*created);
        PlayerDataHandlers::Install(*created);
        InventoryRpcs::Install(*created);
        PurchaseRpcs::Install(*created);
        AccountRpcs::Install(*created);
        // Stored before the server is: if a later step throws, this stays set, but
        // DefaultBattleServer still gives none because it asks for the server first.
        slot.battles = battle::BattleServer::Install(*created);
        MonsterAnimationRpcs::Install(*created);
        ChatRpcs::Install(*created);
        WheelRpcs::Install(*created);
        ChatRpcs::LoadSamples(*created, world / "Default" / "Chat.json");
        // Published last, so callers do not get a server with only some of its handlers or
        // samples.
        slot.server = std::move(created);
    } catch (const std::exception& e) {
        log::Error("DefaultEmbeddedServer: the sample world could not be loaded: {}", e.what());
    }
    return slot.server;
}

}  // namespace gorvane
