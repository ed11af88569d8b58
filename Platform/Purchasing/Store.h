#pragma once
// The in-app purchase store as the game uses it: products are registered by id, the store
// initialises and hands a controller to its listener, purchases start by product id, and every
// paid purchase is handed to the listener's ProcessPurchase. A purchase answered Pending stays
// with the store, unconsumed, until ConfirmPendingPurchase; the store delivers it again (at the
// next initialisation, or when asked) so that a paid purchase is never lost.
//
// Callbacks run on the main thread, never inside the call that caused them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Purchasing/Product.h"

namespace gorvane::purchasing {

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductRegistration {
    std::string id;
    ProductType type = ProductType::Consumable;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

struct PurchaseFailureDescription {
    std::string productId;
    PurchaseFailureReason reason = PurchaseFailureReason::Unknown;
    std::string message;
};

enum class PurchaseProcessingResult { Complete, Pending };

class IStoreController {
public:
    virtual ~IStoreController() = default;
    // Every registered product the store knows, with its metadata, in the store's order.
    virtual std::vector<std::shared_ptr<Product>> Products() const = 0;
    // Starts the store's payment of `productId`; the outcome reaches the listener.
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // The purchase answered Pending is delivered and consumed now.
    virtual void ConfirmPendingPurchase(const Product& purchase) = 0;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(std::shared_ptr<IStoreController> controller) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason,
                                    const std::string& message) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(std::shared_ptr<Product> purchase) = 0;
    virtual void OnPurchaseFailed(std::shared_ptr<Product> product,
                                  const PurchaseFailureDescription& failure) = 0;
};

class IStore {
public:
    virtual ~IStore() = default;
    // Registers the products and initialises for `listener` (held weakly; a later call
    // replaces it). Pending purchases are delivered again after the initialisation.
    virtual void Initialize(std::weak_ptr<IStoreListener> listener,
                            std::vector<ProductRegistration> products) = 0;
};

}  // namespace gorvane::purchasing
