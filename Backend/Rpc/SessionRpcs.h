#pragma once
// The RPCs of sign-in and session upkeep: one descriptor per RPC, shared by the authentication
// service (Backend/Systems/AuthenticationSystem.cpp) and the embedded server's handlers
// (Server/AuthenticationRpcs.cpp). See Platform/GameServer/Rpc.h.
#include "Backend/Auth/AuthenticationServicePayload.h"
#include "Backend/Payloads/ErrorLogPayload.h"
#include "Backend/Responses/ErrorLogResponse.h"
#include "Backend/Responses/GetServerVersionResponse.h"
#include "Backend/Responses/LinkAccountAddressResponse.h"
#include "Platform/GameServer/Rpc.h"
#include "Platform/Json/Tolerant.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::Rpc;

// Over the socket: the caller entered the game; answered without payload.
inline constexpr Rpc<NoPayload, NoPayload> UserEnterOnlineStatus{"userEnterOnlineStatusRpc"};
// Over the socket: the number of users online, as a bare JSON number (read from a JSON text
// too).
inline constexpr Rpc<NoPayload, json::NumberText> GetUsersCountOnlineStatus{
    "getUsersCountOnlineStatusRpc"};
inline constexpr Rpc<ErrorLogPayload, ErrorLogResponse> SaveErrorLogs{"saveErrorLogsRpc"};
inline constexpr Rpc<NoPayload, GetServerVersionResponse> GetServerVersion{"getServerVersionRpc"};
inline constexpr Rpc<AuthenticationServicePayload, LinkAccountAddressResponse> LinkAccountAddress{
    "linkAccountAddressRpc"};

}  // namespace gorvane::rpcs
