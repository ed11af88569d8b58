/*
 * Registers the RPC that answers a request for a monster's animations from the fixed table in the
 * header. The handler copies the requested id into the answer without looking the monster up, then
 * turns each table row into a slot.
 */
#include "Server/MonsterAnimationRpcs.h"

#include <string>
#include <vector>

#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Server/PlayerStore.h"

namespace gorvane {

void MonsterAnimationRpcs::Install(gameserver::embedded::EmbeddedServer& server) {
    using namespace playerstore;
    gameserver::embedded::Register(
        server, rpcs::GetAnimationsRef,
        [](const gameserver::embedded::RpcContext&, AnimReferenceRequestPayload request) {
            PayloadAnimationReference answer;
            answer.monsterId = json::Text(request.monsterId.Str());
            answer.animations = json::List<AnimationSlot>(std::vector<AnimationSlot>{});
            // States may repeat: 100 and 101 both name "MGA_Cast_01", and each row still gets its
            // own slot.
            for (const auto& [action, state] : Table)
                answer.animations.push_back(
                    AnimationSlot{json::Text(state), static_cast<AnimActionType>(action)});
            return answer;
        },
        // A member that is absent or of another type counts as not given.
        {RequireSession, {}, gameserver::embedded::PayloadReading::Object});
}

}  // namespace gorvane
