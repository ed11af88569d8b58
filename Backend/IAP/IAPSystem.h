#pragma once
// The in-app purchase service (IIAPService): one per login, created by the delivery of
// AfterLoginEvent and disposed when the login ends.
//
// It registers the five credit packs with the store of the run (the purchasing::IStore in the
// locator) and sells them: a paid purchase is handed to the game server to validate its
// receipt, and it is confirmed to the store only once the server's answer lists it as
// validated. Until then the store keeps it pending and delivers it again (a failed or refused
// validation loses nothing). AfterValidatePurchaseEvent is raised only for a purchase the server
// validated for the first time; the server credits the wallet and the listeners read it again.
//
// Receipts are never logged: log lines name product and transaction ids only.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/IAP/IIAPService.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Records.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Purchasing/Store.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

struct AfterLoginEvent;

// The credit packs, registered as consumables in this order.
struct IAPProductsConfiguration {
    static const std::vector<purchasing::ProductRegistration>& Products();
};

class IAPSystem : public IIAPService,
                  public purchasing::IStoreListener,
                  public services::ScopedService<IAPSystem>,
                  public std::enable_shared_from_this<IAPSystem> {
public:
    static constexpr std::string_view WaitingPaymentMessage =
        "Your payment is waiting: it will be credited once the server is reached again.";

    // A new service for the login, initialising `store` (none: the store is unavailable).
    static std::shared_ptr<IIAPService> Provide(std::shared_ptr<gameserver::IClient> client,
                                                std::shared_ptr<gameserver::ISession> session,
                                                std::shared_ptr<purchasing::IStore> store);
    using ScopedService::RegisterAs;

    IAPSystem(std::shared_ptr<gameserver::IClient> client,
              std::shared_ptr<gameserver::ISession> session);
    IAPSystem(const IAPSystem&) = delete;
    IAPSystem& operator=(const IAPSystem&) = delete;

    // ---- IIAPService ----
    std::vector<std::shared_ptr<purchasing::Product>> FetchProductCollection() override;
    tasks::Task<IAPPurchases> FetchProductCollectionDesktop() override;
    void OnPurchaseClicked(std::string productName, std::string productId) override;
    tasks::Task<KavrinCharge> CreateChargeKavrinRpc(KavrinPayload payload) override;
    tasks::Task<KavrinChargeVerification> VerifyChargeKavrinRpc(
        KavrinCheckStatusPayload payload) override;
    tasks::Task<IAPPurchases> GetAvailableIAPProductsFromServer();

    // ---- the store's callbacks ----
    void OnInitialized(std::shared_ptr<purchasing::IStoreController> controller) override;
    void OnInitializeFailed(purchasing::InitializationFailureReason reason,
                            const std::string& message) override;
    purchasing::PurchaseProcessingResult ProcessPurchase(
        std::shared_ptr<purchasing::Product> purchase) override;
    void OnPurchaseFailed(std::shared_ptr<purchasing::Product> product,
                          const purchasing::PurchaseFailureDescription& failure) override;

    void Dispose();
    using ScopeCore::IsDisposed;
    bool StoreReady() const { return _controller != nullptr; }

    // Purchases whose validation could not reach the server wait; each is validated again once
    // when the connection comes back (the socket connects again), and at the next sign-in.
    bool HasWaitingPayment() const override { return !_waiting.empty(); }
    void WatchConnection(std::shared_ptr<gameserver::ISocket> socket);
    void RetryWaitingPurchases();

private:
    void ConfigureIAP(const std::shared_ptr<purchasing::IStore>& store);
    // Validates the purchase with the server; confirms and announces it once validated.
    static tasks::Task<void> ValidatePurchase(std::shared_ptr<IAPSystem> self,
                                              std::shared_ptr<purchasing::Product> purchase);

    std::shared_ptr<gameserver::IClient> _client;
    std::shared_ptr<gameserver::ISession> _session;
    std::shared_ptr<purchasing::IStoreController> _controller;
    std::string _productName;
    // Transactions whose validation is running (a delivery meanwhile starts no second one).
    std::set<std::string> _validating;
    // Purchases waiting for the server, by transaction.
    std::vector<std::shared_ptr<purchasing::Product>> _waiting;
    std::shared_ptr<gameserver::ISocket> _socket;
    std::uint64_t _connectedListener = 0;
};

}  // namespace gorvane
