#pragma once
// The RPCs of in-app purchases: one descriptor per RPC, shared by the purchase service
// (Backend/IAP/IAPSystem.cpp) and the embedded server's handlers (Server/PurchaseRpcs.cpp; the
// wallet's charges are not served by the embedded server). See Platform/GameServer/Rpc.h.
#include "Backend/IAP/IAPRecords.h"
#include "Platform/GameServer/Rpc.h"

namespace gorvane::rpcs {

using gameserver::NoPayload;
using gameserver::Rpc;

// The credit packs, by product name.
inline constexpr Rpc<NoPayload, IAPPurchases> GetAvailableIAPProducts{"getAvailableIAPProductsRpc"};
inline constexpr Rpc<KavrinPayload, KavrinCharge> CreateChargeKavrin{"createChargeKavrinRpc"};
inline constexpr Rpc<KavrinCheckStatusPayload, KavrinChargeVerification> VerifyChargeKavrin{
    "verifyChargeKavrinRpc"};

}  // namespace gorvane::rpcs
