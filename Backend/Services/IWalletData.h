#pragma once
// The player's wallet: the cached wallet, purchases with it and the reserved loot pot.
// One area of the player data service (see UserDataViews.h for its caches and threads).

#include <memory>

#include "Backend/Dbos/WalletDbo.h"
#include "Backend/Payloads/BuyBundlePayload.h"
#include "Backend/Payloads/BuyItemPayload.h"
#include "Backend/Responses/BuyBundleResponse.h"
#include "Backend/Responses/BuyItemResponse.h"
#include "Backend/Services/UserDataViews.h"
#include "Backend/Types/LootPotType.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IWalletData : public UserDataViews {
public:
    virtual ~IWalletData() = default;

    // "buyItemRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyItemResponse> BuyItemAsync(BuyItemPayload payload) = 0;
    // Re-reads the wallet from the account and raises UpdateWalletEvent.
    virtual tasks::Task<std::shared_ptr<WalletDbo>> FetchWalletAsync() = 0;
    // "buyBundleRpc"; on success refreshes wallet and items.
    virtual tasks::Task<BuyBundleResponse> BuyBundleAsync(BuyBundlePayload payload) = 0;
    // The cached wallet.
    virtual std::shared_ptr<WalletDbo> FetchWallet() = 0;
    // Starts a refresh of the reserved loot pot and returns the cached one.
    virtual LootPotType FetchUserReservedPot() = 0;
    // "setLootPotReserverRpc": reserves a loot pot, then refreshes wallet and reserved pot.
    virtual tasks::Task<void> SetLootPotTypeRpc(LootPotType lootPot) = 0;
};

}  // namespace gorvane
