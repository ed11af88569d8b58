#pragma once
// The store of this build: its products come from a data file (data/StoreProducts/<Name>.json),
// no money changes hands, and what a purchase does is set on command: it completes at once, is
// declined or cancelled, or waits for its payment until told to complete or fail it. Receipts
// are JSON texts {"Store": "LocalStore", "TransactionID", "Payload"}; the payload is
// {"store": "LocalStore", "productId", "transactionId", "purchaseTime", "signature"}, signed
// (Ed25519) with the store's signing key so that a server holding the matching verify key
// knows the store made it. The keys are settings (data/StoreSettings/<Name>.json
// "receiptSigningKey" for the store, the server world's "localStoreReceiptKey" for the server),
// each the Base64 text of a 32-byte key.
//
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Purchasing/Store.h"

namespace gorvane::data {
class DataAssets;
}

namespace gorvane::purchasing {

class LocalStore : public IStore,
                   public IStoreController,
                   public std::enable_shared_from_this<LocalStore> {
public:
    static constexpr const char* StoreName = "LocalStore";
    static constexpr const char* ProductsAssetType = "StoreProducts";

    // What the next purchases do until the mode changes.
    enum class Mode { Complete, Decline, Cancel, Hold };

    explicit LocalStore(std::vector<Product> catalogue);
    // The products of data/StoreProducts/<name>.json: a list of {"id", "storeSpecificId",
    // "price" (a decimal text), "currency", "priceText", "title", "description",
    // "payout": {"type", "subtype", "quantity"}}. Throws data::DataError when the asset is
    // missing or does not read.
    static std::vector<Product> LoadCatalogue(const data::DataAssets& assets,
                                              const std::string& name);

    void Initialize(std::weak_ptr<IStoreListener> listener,
                    std::vector<ProductRegistration> products) override;
    std::vector<std::shared_ptr<Product>> Products() const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const Product& purchase) override;

    // The signing key's setting: data/StoreSettings/<name>.json {"receiptSigningKey"}; ""
    // when it is missing.
    static std::string LoadSigningKey(const data::DataAssets& assets, const std::string& name);
    // Signs the receipts of later purchases with the Ed25519 key made from the Base64 32-byte
    // seed `signingKey`; false (receipts stay unsigned) when it is not one.
    bool SetSigningKey(const std::string& signingKey);

    // ---- commands ----
    void SetMode(Mode mode) { _mode = mode; }
    Mode mode() const { return _mode; }
    // The next initialisations fail with `reason` (none: they succeed again).
    void FailInitialization(std::optional<InitializationFailureReason> reason) {
        _initFailure = reason;
    }
    // The held payments complete (delivered) or fail with `reason`; gives how many.
    int CompleteHeld();
    int FailHeld(PurchaseFailureReason reason);
    // Delivers every purchase the listener answered Pending again; gives how many.
    int RedeliverPending();

    // Product ids of the held payments and of the purchases delivered but not confirmed.
    std::vector<std::string> Held() const;
    std::vector<std::string> Pending() const;
    // Purchases confirmed (consumed) so far, oldest first: their transaction ids.
    const std::vector<std::string>& Confirmed() const { return _confirmed; }
    // The product ids InitiatePurchase was called with, in order.
    const std::vector<std::string>& Initiated() const { return _initiated; }

protected:
    // The receipt text of a new purchase.
    virtual std::string MakeReceipt(const Product& purchase) const;

private:
    std::shared_ptr<Product> Find(const std::string& productId) const;
    std::shared_ptr<Product> MakePurchase(const Product& product);
    void Deliver(std::shared_ptr<Product> purchase);
    void Fail(std::shared_ptr<Product> product, PurchaseFailureReason reason, std::string message);
    // Runs `work` at the next frame (at once outside a world), while the store lives.
    void Later(std::function<void(LocalStore&)> work);

    std::vector<std::shared_ptr<Product>> _catalogue;
    std::vector<std::string> _registered;
    std::weak_ptr<IStoreListener> _listener;
    Mode _mode = Mode::Complete;
    std::optional<InitializationFailureReason> _initFailure;
    bool _initialized = false;
    std::vector<std::shared_ptr<Product>> _held;
    std::vector<std::shared_ptr<Product>> _pending;
    std::vector<std::string> _confirmed;
    std::vector<std::string> _initiated;
    std::uint64_t _nextTransaction = 0;
    std::string _transactionPrefix;
    std::string _signingSeed;  // crypto_sign seed bytes; empty: unsigned receipts
};

// The product and transaction ids of a receipt payload written by LocalStore and signed with
// the key whose verify key is `verifyKey` (Base64, 32 bytes); none when `payload` is not one, is
// unsigned or its signature does not hold (a malformed or empty key verifies nothing).
struct LocalReceipt {
    std::string productId;
    std::string transactionId;
};
std::optional<LocalReceipt> ReadLocalReceiptPayload(const std::string& payload,
                                                    const std::string& verifyKey);
// The Base64 verify key of the Base64 signing key `signingKey` ("" when it is not one).
std::string ReceiptVerifyKey(const std::string& signingKey);

}  // namespace gorvane::purchasing
