#include "Server/MonsterAnimationRpcs.h"

#include <string>

#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Server/PlayerStore.h"

namespace gorvane {

void MonsterAnimationRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    using namespace playerstore;
    server.RegisterRpc(
        RpcId,
        [](const gameserver::embedded::RpcContext& context,
           const std::string& payload) -> std::optional<std::string> {
            RequireSession(context);
            const Json body = ReadPayload(payload);
            Json animations = Json::array();
            for (const auto& [action, state] : Table)
                animations.push_back({{"animationId", std::string(state)}, {"actionType", action}});
            return Answer({{"monsterId", TextMember(body, "monsterId").value_or("")},
                           {"animations", std::move(animations)}});
        });
}

}  // namespace gorvane
