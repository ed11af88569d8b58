/*
 * Carries a purchase from the player's click to the server's verdict. Provide builds the service
 * and hands it to the store, whose OnInitialized supplies the controller used for product lists,
 * sales and confirmations. OnPurchaseClicked starts a sale, ProcessPurchase receives it, and
 * ValidatePurchase asks the server, confirms to the store and announces. _validating keeps a
 * transaction from being validated twice at once, while _waiting holds purchases whose server call
 * failed until the connection returns. The wallet charge and the server's product list run beside
 * this path and need only the client and session.
 */
#include "Backend/IAP/IAPSystem.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Rpc/PurchaseRpcs.h"
#include "Backend/Services/ServiceScopes.h"
#include "Platform/Http/Http.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane {

namespace {

// What a log line may say about a purchase: its product and transaction, never its receipt.
std::string Describe(const purchasing::Product& purchase) {
    return fmt::format("{{productId: {}, transactionId: {}}}", purchase.definition.id,
                       purchase.transactionID);
}

// Turns an answer without a payload into a std::runtime_error naming the rpc, so the coroutines
// below never dereference an absent value; whoever awaits them receives the error.
std::string Payload(const gameserver::ApiRpc& answer, std::string_view rpcId) {
    if (!answer.Payload)
        throw std::runtime_error("Failed to create rpc " + std::string(rpcId));
    return *answer.Payload;
}

}  // namespace

const std::vector<purchasing::ProductRegistration>& IAPProductsConfiguration::Products() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid across logins.
    static const std::vector<purchasing::ProductRegistration> products{
        {"com.brinewick.gorvane.200credits", purchasing::ProductType::Consumable},
        {"com.brinewick.gorvane.900credits", purchasing::ProductType::Consumable},
        {"com.brinewick.gorvane.2200credits", purchasing::ProductType::Consumable},
        {"com.brinewick.gorvane.4250credits", purchasing::ProductType::Consumable},
        {"com.brinewick.gorvane.11250credits", purchasing::ProductType::Consumable},
    };
    return products;
}

// ---- lifetime -----------------------------------------------------------------------------

std::shared_ptr<IIAPService> IAPSystem::Provide(std::shared_ptr<gameserver::IClient> client,
                                                std::shared_ptr<gameserver::ISession> session,
                                                std::shared_ptr<purchasing::IStore> store) {
    // A shared_ptr must own the service before ConfigureIAP runs: that call passes weak_from_this
    // to the store, and inside the constructor it would still be empty.
    auto system = std::make_shared<IAPSystem>(std::move(client), std::move(session));
    if (system->Bus())
        system->EndWith<LoginScope>();
    system->ConfigureIAP(store);
    return system;
}

IAPSystem::IAPSystem(std::shared_ptr<gameserver::IClient> client,
                     std::shared_ptr<gameserver::ISession> session)
    : _client(std::move(client)), _session(std::move(session)) {
    log::Info("file: IAPSystem:33  IAPSystem constructor called ");
}

void IAPSystem::ConfigureIAP(const std::shared_ptr<purchasing::IStore>& store) {
    // Without a store the service still exists. _controller stays null, so FetchProductCollection
    // and OnPurchaseClicked throw, while the server calls do not depend on it.
    if (!store) {
        log::Error("IAPSystem: no in-app purchase store is installed; purchases are unavailable");
        return;
    }
    store->Initialize(weak_from_this(), IAPProductsConfiguration::Products());
}

// Unsubscribes before letting go of the socket, since the listener id belongs to that socket.
// _controller stays set: a validation still running holds its own reference to the service and can
// confirm its purchase afterwards.
void IAPSystem::Dispose() {
    if (_socket && _connectedListener)
        _socket->Connected().Remove(_connectedListener);
    _socket.reset();
    _connectedListener = 0;
    ScopeCore::Dispose();
}

void IAPSystem::WatchConnection(std::shared_ptr<gameserver::ISocket> socket) {
    if (!socket)
        return;
    _socket = std::move(socket);
    // Weak, because the service owns the socket and the socket keeps this listener: a strong
    // capture would close a cycle that keeps both alive.
    std::weak_ptr<IAPSystem> weak = weak_from_this();
    tasks::SchedulerHandle mainThread = tasks::Scheduler::InstalledHandle();
    // Heard on the socket's receive thread; the retry runs on the main thread.
    _connectedListener = _socket->Connected().Add([weak, mainThread] {
        // The retry changes _waiting and _validating, which have no lock, so it is moved to the
        // main thread. The service may end before the posted task runs, so the weak pointer is
        // resolved only there.
        mainThread.Post([weak] {
            if (auto self = weak.lock(); self && !self->IsDisposed())
                self->RetryWaitingPurchases();
        });
    });
}

void IAPSystem::RetryWaitingPurchases() {
    // The list is taken out first because a failing validation appends to _waiting, which could
    // invalidate a loop running over it. A purchase skipped below because its validation is
    // already running is not lost: that run queues it again if its call fails.
    std::vector<std::shared_ptr<purchasing::Product>> waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& purchase : waiting)
        if (_validating.insert(purchase->transactionID).second)
            ValidatePurchase(shared_from_this(), purchase).Forget();
}

// ---- the store ----------------------------------------------------------------------------

void IAPSystem::OnInitialized(std::shared_ptr<purchasing::IStoreController> controller) {
    _controller = std::move(controller);
}

void IAPSystem::OnInitializeFailed(purchasing::InitializationFailureReason reason,
                                   const std::string& message) {
    if (message.empty()) {
        log::Info("file: IAPSystem:102  OnInitializeFailed: empty");
        return;
    }
    log::Info("file: IAPSystem:107  OnInitializeFailed: error: {} message: {}",
              purchasing::ToString(reason), message);
}

std::vector<std::shared_ptr<purchasing::Product>> IAPSystem::FetchProductCollection() {
    if (!_controller)
        throw std::logic_error("IAPSystem: the store is not initialised");
    return _controller->Products();
}

void IAPSystem::OnPurchaseClicked(std::string productName, std::string productId) {
    if (!_controller)
        throw std::logic_error("IAPSystem: the store is not initialised");
    log::Info("file: IAPSystem:99  productId: {}", productId);
    // Stored before the store is called, so the name is in place even if the purchase is delivered
    // from inside InitiatePurchase.
    _productName = std::move(productName);
    _controller->InitiatePurchase(productId);
}

purchasing::PurchaseProcessingResult IAPSystem::ProcessPurchase(
    std::shared_ptr<purchasing::Product> purchase) {
    log::Info("file: IAPSystem:112  ProcessPurchase: {}", Describe(*purchase));
    if (IsDisposed()) {
        // The login ended: the store delivers it again to the next login's service.
        return purchasing::PurchaseProcessingResult::Pending;
    }
    // The store keeps the purchase until the server validated it: ValidatePurchase confirms it.
    if (_validating.insert(purchase->transactionID).second)
        ValidatePurchase(shared_from_this(), purchase).Forget();
    // A repeated delivery gets the same answer: if T1 arrives again while its first validation
    // runs, the insert reports false and no second server call starts.
    return purchasing::PurchaseProcessingResult::Pending;
}

void IAPSystem::OnPurchaseFailed(std::shared_ptr<purchasing::Product> product,
                                 const purchasing::PurchaseFailureDescription& failure) {
    log::Info("file: IAPSystem:118  OnPurchaseFailed: failureReason: {}",
              purchasing::ToString(failure.reason));
    log::Info(
        "file: IAPSystem:129  OnPurchaseFailed: with failureDescription: {{productId: {}, "
        "reason: {}, message: {}}}",
        product ? product->definition.id : failure.productId, purchasing::ToString(failure.reason),
        failure.message);
}

// Static, with self and purchase taken by value: the coroutine frame owns both, so they outlive
// the suspended server call even if every other reference is dropped.
tasks::Task<void> IAPSystem::ValidatePurchase(std::shared_ptr<IAPSystem> self,
                                              std::shared_ptr<purchasing::Product> purchase) {
    log::Info("file: IAPSystem:107  ValidatePurchase: {}", Describe(*purchase));
    const std::string transaction = purchase->transactionID;
    std::optional<gameserver::ValidatePurchaseResponse> answer;
    try {
        const StoreReceipt receipt = json::FromJson<StoreReceipt>(purchase->receipt);
        tasks::Task<gameserver::ValidatePurchaseResponse> validation =
            self->_client->ValidatePurchaseGoogleAsync(self->_session, receipt.Payload.Str(), true);
        answer = co_await validation;
    } catch (const json::JsonError&) {
        // Not queued in _waiting: a retry would read the same receipt text again.
        log::Error("IAPSystem: the receipt of transaction {} is not readable; it stays pending",
                   transaction);
    } catch (const std::exception& e) {
        log::Warning("IAPSystem: transaction {} was not validated ({}); it stays pending",
                     transaction, e.what());
        // Paid but not credited yet: it waits for the connection, and the player is told.
        const bool known =
            std::any_of(self->_waiting.begin(), self->_waiting.end(),
                        [&](const auto& p) { return p->transactionID == transaction; });
        // A retry can fail too, so a transaction is queued only if it is not there yet. Queuing
        // comes before the event, so a listener that asks HasWaitingPayment gets true.
        if (!known)
            self->_waiting.push_back(purchase);
        self->Raise(ResponseErrorEvent{json::Text(std::string(WaitingPaymentMessage)), true, {}});
    }
    // Reached after success and after both handlers, so a later delivery or retry can validate
    // this transaction again.
    self->_validating.erase(transaction);
    if (!answer)
        co_return;
    // Any answer ends the wait, even one that does not list the transaction; after that it takes a
    // new delivery by the store to validate it again.
    std::erase_if(self->_waiting, [&](const auto& p) { return p->transactionID == transaction; });

    const gameserver::ValidatedPurchase* validated = nullptr;
    // Both ids must match: an entry for T1 with the 900-credit product does not validate a T1
    // purchase of the 200-credit one. The pointer refers into answer, which lives until the
    // coroutine ends.
    for (const auto& entry : answer->ValidatedPurchases)
        if (entry.TransactionId == transaction && entry.ProductId == purchase->definition.id)
            validated = &entry;
    log::Info("file: IAPSystem:91 validPurchase: {{transactionId: {}, validated: {}}}", transaction,
              validated != nullptr);
    if (!validated) {
        log::Warning("IAPSystem: the server did not list transaction {}; it stays pending",
                     transaction);
        co_return;
    }
    // Confirmed before SeenBefore is looked at, so a repeat is closed too. If the app stops
    // between the server's validation and this call, the next delivery comes back as seen before
    // and is confirmed here without a second announcement.
    if (self->_controller)
        self->_controller->ConfirmPendingPurchase(*purchase);
    if (validated->SeenBefore) {
        // Credited and announced when it was first validated.
        log::Info("IAPSystem: transaction {} was validated before; confirmed to the store",
                  transaction);
        co_return;
    }
    self->Raise(AfterValidatePurchaseEvent{json::Text(self->_productName), purchase});
}

// ---- server calls -------------------------------------------------------------------------

tasks::Task<IAPPurchases> IAPSystem::GetAvailableIAPProductsFromServer() {
    // The local copy keeps the client alive through the await; after resuming, the function reads
    // no member of the service.
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*client, _session, rpcs::GetAvailableIAPProducts);
    const gameserver::ApiRpc answer = co_await call;
    const std::string payload = Payload(answer, rpcs::GetAvailableIAPProducts.Id);
    log::Info("file: IAPSystem:99  rpc payload {}", payload);
    co_return json::FromJson<IAPPurchases>(payload);
}

tasks::Task<IAPPurchases> IAPSystem::FetchProductCollectionDesktop() {
    tasks::Task<IAPPurchases> products = GetAvailableIAPProductsFromServer();
    co_return co_await products;
}

tasks::Task<KavrinCharge> IAPSystem::CreateChargeKavrinRpc(KavrinPayload payload) {
    log::Info("IAPSystem: charge for {}", payload.ProductId.Str());
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*client, _session, rpcs::CreateChargeKavrin, payload);
    const gameserver::ApiRpc answer = co_await call;
    const KavrinCharge charge =
        json::FromJson<KavrinCharge>(Payload(answer, rpcs::CreateChargeKavrin.Id));
    // The answer is not logged as it came: only the charge id is written, and the payment address
    // goes through RedactUrl first.
    log::Info("file: IAPSystem:99  rpc: {{\"ChargeId\": \"{}\"}}", charge.ChargeId.Str());
    log::Info("IAPSystem: payment page {}", http::RedactUrl(charge.PaymentUrl.Str()));
    co_return charge;
}

tasks::Task<KavrinChargeVerification> IAPSystem::VerifyChargeKavrinRpc(
    KavrinCheckStatusPayload payload) {
    std::shared_ptr<gameserver::IClient> client = _client;
    tasks::Task<gameserver::ApiRpc> call =
        gameserver::rpc::Send(*client, _session, rpcs::VerifyChargeKavrin, payload);
    const gameserver::ApiRpc answer = co_await call;
    const std::string text = Payload(answer, rpcs::VerifyChargeKavrin.Id);
    const auto verification = json::FromJson<KavrinChargeVerification>(text);
    log::Info("file: IAPSystem:99  rpc: {}", json::ToJson(verification));
    // An unverified charge is an ordinary result with success false; an exception means the call
    // or the reading of its answer failed.
    log::Info("IAPSystem: charge verified: {}", verification.success);
    co_return verification;
}

}  // namespace gorvane
