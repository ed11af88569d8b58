#pragma once
// The in-app purchase service: the credit packs of the store, purchases and the wallet charge.
#include <memory>
#include <string>
#include <vector>

#include "Backend/IAP/IAPRecords.h"
#include "Platform/Purchasing/Product.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IIAPService {
public:
    virtual ~IIAPService() = default;
    // The store's products, in the store's order. Throws std::logic_error while the store has
    // not reported its initialisation (or after it failed).
    virtual std::vector<std::shared_ptr<purchasing::Product>> FetchProductCollection() = 0;
    // The game server's purchasable products by name.
    virtual tasks::Task<IAPPurchases> FetchProductCollectionDesktop() = 0;
    // Starts the store's purchase of `productId`; `productName` names it in the announcement.
    // Throws std::logic_error while the store is not initialised.
    virtual void OnPurchaseClicked(std::string productName, std::string productId) = 0;
    virtual tasks::Task<KavrinCharge> CreateChargeKavrinRpc(KavrinPayload payload) = 0;
    virtual tasks::Task<KavrinChargeVerification> VerifyChargeKavrinRpc(
        KavrinCheckStatusPayload payload) = 0;
    // True while a paid purchase waits for the server (its validation could not reach it).
    virtual bool HasWaitingPayment() const { return false; }
};

}  // namespace gorvane
