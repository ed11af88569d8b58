#pragma once
// The RPCs of chat and friends, over the realtime socket: one descriptor per RPC, shared by the
// chat service (Backend/Chat/ChatSystem.cpp) and the embedded server's handlers
// (Server/Chat/ChatRpcs.cpp). See Platform/GameServer/Rpc.h.
#include "Backend/Payloads/PartialSearchPayload.h"
#include "Backend/Responses/GetRecentlyPlayedResponse.h"
#include "Backend/Responses/PartialSearchResponse.h"
#include "Platform/GameServer/Rpc.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::Rpc;

// The users whose name holds the text: a JSON text of [{"id"}] in "response".
inline constexpr Rpc<PartialSearchPayload, PartialSearchResponse> PartialSearch{"partialSearchRpc"};
// The players the caller met in battles, latest first: a JSON text of PlayerDbo in "response".
inline constexpr Rpc<NoPayload, GetRecentlyPlayedResponse> GetRecentlyPlayed{
    "getRecentlyPlayedRpc"};

}  // namespace gorvane::rpcs
