#include "Server/DefaultEmbeddedServer.h"

#include <exception>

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
std::shared_ptr<battle::BattleServer>& Battles() {
    static std::shared_ptr<battle::BattleServer> battles;
    return battles;
}
}  // namespace

std::shared_ptr<battle::BattleServer> DefaultBattleServer() {
    return DefaultEmbeddedServer() ? Battles() : nullptr;
}

std::shared_ptr<gameserver::embedded::EmbeddedServer> DefaultEmbeddedServer() {
    static std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    static bool tried = false;
    if (tried)
        return server;
    tried = true;
    try {
        const auto world = data::DataAssets::DefaultRoot() / "ServerWorld";
        auto created = gameserver::embedded::CreateEmbeddedServer(world / "Default.json");
        AuthenticationRpcs::Install(*created);
        PlayerDataHandlers::Install(*created);
        InventoryRpcs::Install(*created);
        PurchaseRpcs::Install(*created);
        AccountRpcs::Install(*created);
        Battles() = battle::BattleServer::Install(*created);
        MonsterAnimationRpcs::Install(*created);
        ChatRpcs::Install(*created);
        WheelRpcs::Install(*created);
        ChatRpcs::LoadSamples(*created, world / "Default" / "Chat.json");
        server = std::move(created);
    } catch (const std::exception& e) {
        log::Error("DefaultEmbeddedServer: the sample world could not be loaded: {}", e.what());
    }
    return server;
}

}  // namespace gorvane
