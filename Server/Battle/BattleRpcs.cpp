/*
 * Registers the calls a client uses around matchmaking: whether player and bot matches are on,
 * starting a battle against an NPC, and finding a battle that is still running. The first two
 * answer from server settings; the others work with the battle server, which their handlers keep
 * alive by holding a shared pointer.
 */
#include "Backend/Rpc/MatchRpcs.h"
#include "Platform/GameServer/Embedded/RpcRegistration.h"
#include "Server/Battle/BattleServerParts.h"

namespace gorvane::battle {

using namespace detail;
using gameserver::embedded::Register;

// ---- the matchmaking RPCs -------------------------------------------------------------------

void InstallBattleRpcs(EmbeddedServer& server, const std::shared_ptr<BattleServer>& battles) {
    // Only the exact text "true" counts as available, and that is also the fallback value.
    Register(server, rpcs::GetMatchmakingProperties, [](const RpcContext& context) {
        UserMatchmakingPropertiesResponse answer;
        answer.PlayerMatchAvailable =
            Setting(*context.Server, "playerMatchAvailable", "true") == "true";
        return answer;
    });

    Register(server, rpcs::GetBotInfo, [](const RpcContext& context) {
        EmbeddedServer& self = *context.Server;
        return BotMatchInfoResponse{true, Setting(self, "botMatchEnabled", "true") == "true",
                                    IntSetting(self, "botMatchMinWaitingMs", 10000),
                                    IntSetting(self, "botMatchMaxWaitingMs", 30000)};
    });

    Register(server, rpcs::CreateMatchWithNpc,
             [battles](const RpcContext& context, CreateMatchWithNpcPayload request) {
                 const bool isTraining = request.IsTraining;
                 EmbeddedServer& self = *context.Server;
                 // The team is checked before the match is created, so a user without a monster
                 // gets an error and no match is left behind.
                 if (BattleTeam(self, context.UserId).empty())
                     throw ApiResponseException(ErrorKind::InvalidArgument,
                                                "There is no monster to battle with.");
                 return gameserver::PlainText{self.CreateMatch(
                     BattleServer::HandlerName, {{"mode", "npc"},
                                                 {"players", context.UserId},
                                                 {"training", isTraining ? "true" : "false"},
                                                 {"seed", std::to_string(battles->NextSeed())}})};
             },
             {[](const RpcContext& context) {
                  // An empty user id is refused, since both the team lookup and the match's player
                  // list depend on it.
                  if (context.UserId.empty())
                      throw ApiResponseException(ErrorKind::Unauthenticated, "Sign in first.");
              },
              {},
              gameserver::embedded::PayloadReading::ObjectOrEmpty,
              true});

    Register(server, rpcs::GetMatchStillActive, [battles](const RpcContext& context) {
        std::string active = battles->ActiveMatch(context.UserId);
        // The battle server may still name a match that the game server no longer has. Such an id
        // is cleared, so empty text means no active match.
        if (!active.empty() && !context.Server->MatchExists(active))
            active.clear();
        MatchStillActiveResponse answer;
        answer.matchActive = json::Text(std::move(active));
        return answer;
    });
}

}  // namespace gorvane::battle
