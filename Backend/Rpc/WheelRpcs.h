#pragma once
// The RPCs of the prize wheel, over the realtime socket: one descriptor per RPC, shared by the
// roulette service (Backend/Systems/Roulette/RouletteSystem.cpp) and the embedded server's
// handlers (Server/WheelRpcs.cpp). See Platform/GameServer/Rpc.h.
#include <cstdint>
#include <optional>

#include "Backend/Responses/BuyWheelTicketsResponse.h"
#include "Backend/Responses/UserResponse.h"
#include "Backend/Responses/WheelOfFortuneResponse.h"
#include "Platform/GameServer/Rpc.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::Rpc;

// A spin: the prize's slice index.
inline constexpr Rpc<NoPayload, WheelOfFortuneResponse> WheelOfFortune{"wheelOfFortuneRpc"};
// The offer id as a bare number (none: no offer given): the ticket count after the purchase.
inline constexpr Rpc<std::optional<std::int64_t>, BuyWheelTicketsResponse> BuyWheelTickets{
    "buyWheelTicketsRpc"};
// The day's free ticket: the ticket count.
inline constexpr Rpc<NoPayload, UserResponse> DailyTicket{"dailyTicketRpc"};

}  // namespace gorvane::rpcs
