#include "Server/MonsterAnimationRpcs.h"

#include <string>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Server/PlayerStore.h"

namespace gorvane {

void MonsterAnimationRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    using namespace playerstore;
    gameserver::embedded::Register(
        server, rpcs::GetAnimationsRef,
        [](const gameserver::embedded::RpcContext&, const Json& body) {
            Json animations = Json::array();
            for (const auto& [action, state] : Table)
                animations.push_back({{"animationId", std::string(state)}, {"actionType", action}});
            return Json{{"monsterId", TextMember(body, "monsterId").value_or("")},
                        {"animations", std::move(animations)}};
        },
        {RequireSession});
}

}  // namespace gorvane
