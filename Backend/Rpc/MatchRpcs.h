#pragma once
// The RPCs of matchmaking, over the realtime socket: one descriptor per RPC, shared by the
// matchmaking service (Backend/Systems/MatchmakingSystem.cpp) and the embedded battle server
// (Server/Battle/BattleRpcs.cpp). See Platform/GameServer/Rpc.h.
#include "Backend/Payloads/CreateMatchWithNpcPayload.h"
#include "Backend/Responses/BotMatchInfoResponse.h"
#include "Backend/Responses/MatchStillActiveResponse.h"
#include "Backend/Responses/UserMatchmakingPropertiesResponse.h"
#include "Platform/GameServer/Rpc.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::PlainText;
using gameserver::Rpc;

inline constexpr Rpc<NoPayload, UserMatchmakingPropertiesResponse> GetMatchmakingProperties{
    "getMatchmakingPropertiesRpc"};
inline constexpr Rpc<NoPayload, BotMatchInfoResponse> GetBotInfo{"getBotInfoRpc"};
// A match against the computer: the new match's id, as a bare text.
inline constexpr Rpc<CreateMatchWithNpcPayload, PlainText> CreateMatchWithNpc{
    "createMatchWithNpcRpc"};
// The caller's unfinished match ("" when none).
inline constexpr Rpc<NoPayload, MatchStillActiveResponse> GetMatchStillActive{
    "getMatchStillActiveRpc"};

}  // namespace gorvane::rpcs
