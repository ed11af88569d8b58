/*
 * Plays the part of an app store inside the process: it sells products from a catalogue, with a
 * mode that decides whether a payment completes, fails or waits. InitiatePurchase() makes a
 * purchase, which goes through _held or straight to Deliver() and then stays in _pending until the
 * listener accepts or confirms it. Listener calls go through Later(), which prefers the main
 * scheduler but may run them at once, so methods must be ready for the listener to call back into
 * the store. Receipts can be signed with an Ed25519 key, and ReadLocalReceiptPayload() accepts
 * only signed ones.
 */
#include "Platform/Purchasing/LocalStore.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

#include <fmt/format.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include "Platform/Data/DataAssets.h"
#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::purchasing {

namespace {

using Json = nlohmann::json;

// A missing member and one that is not a string both give empty text, so callers have a single
// case to test.
std::string Text(const Json& object, const char* name) {
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The bytes of Base64 text `text` when they are exactly `size` long.
std::optional<std::string> KeyBytes(const std::string& text, std::size_t size) {
    // The buffer has exactly `size` bytes, so longer data fails in the decoder and shorter data
    // fails the length test. With no end pointer the decoder also refuses trailing characters. 32
    // bytes are written as 44 characters, padding included.
    std::string bytes(size, '\0');
    std::size_t length = 0;
    if (text.empty() || sodium_init() < 0 ||
        sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != size)
        return std::nullopt;
    return bytes;
}

std::string Base64(const unsigned char* bytes, std::size_t size) {
    // The macro counts the terminating zero: 32 bytes need 45 characters here, and the returned
    // text has 44.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

// What a receipt's signature covers: its fields in a fixed order, each quoted as JSON.
std::string SignedText(const Json& payload) {
    // Signing and verifying both build their text here, so a change of order or fields makes
    // earlier receipts invalid. The quoting keeps neighbours apart: "ab","c" and "a","bc" give
    // different texts. A missing text is signed as "" and a missing time as null.
    return Json::array({Text(payload, "store"), Text(payload, "productId"),
                        Text(payload, "transactionId"), payload.value("purchaseTime", Json())})
        .dump();
}

std::string RandomPrefix() {
    std::random_device device;
    std::uniform_int_distribution<std::uint32_t> bits;
    // Two 32-bit draws, each padded to 8 hex digits, always give 16 digits. The transaction
    // counter belongs to one store object, so this prefix is what keeps the ids of different runs
    // apart.
    return fmt::format("LOCAL-{:08x}{:08x}", bits(device), bits(device));
}

}  // namespace

std::string_view ToString(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new reason has no name above.
    return "Unknown";
}

std::string_view ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

LocalStore::LocalStore(std::vector<Product> catalogue) : _transactionPrefix(RandomPrefix()) {
    for (auto& product : catalogue)
        _catalogue.push_back(std::make_shared<Product>(std::move(product)));
}

// Turns the JSON list into products. A missing asset, a text that is not a list, or an entry
// without an id or a decimal price refuses the whole catalogue with a DataError; other missing
// texts are left empty, except that storeSpecificId falls back to the id.
std::vector<Product> LocalStore::LoadCatalogue(const data::DataAssets& assets,
                                               const std::string& name) {
    const auto text = assets.ReadText(ProductsAssetType, name);
    if (!text)
        throw data::DataError(fmt::format("{} '{}' is missing", ProductsAssetType, name));
    const Json list = Json::parse(*text, nullptr, false);
    if (!list.is_array())
        throw data::DataError(fmt::format("{} '{}' is not a list", ProductsAssetType, name));
    std::vector<Product> products;
    for (const Json& entry : list) {
        if (!entry.is_object() || Text(entry, "id").empty())
            throw data::DataError(
                fmt::format("{} '{}': a product without an id", ProductsAssetType, name));
        Product product;
        product.definition.id = Text(entry, "id");
        product.definition.storeSpecificId = Text(entry, "storeSpecificId");
        if (product.definition.storeSpecificId.empty())
            product.definition.storeSpecificId = product.definition.id;
        if (auto payout = entry.find("payout"); payout != entry.end() && payout->is_object()) {
            PayoutDefinition definition;
            if (auto type = Text(*payout, "type"); !type.empty())
                definition.typeString = type;
            definition.subtype = Text(*payout, "subtype");
            definition.quantity = payout->value("quantity", 0.0);
            product.definition.payout = definition;
        }
        try {
            // The price has to be JSON text such as "0.99"; a bare number would come out of Text()
            // as empty.
            product.metadata.localizedPrice = json::Decimal(Text(entry, "price"));
        } catch (const std::invalid_argument&) {
            throw data::DataError(fmt::format("{} '{}': product {} has no decimal price",
                                              ProductsAssetType, name, product.definition.id));
        }
        product.metadata.isoCurrencyCode = Text(entry, "currency");
        product.metadata.localizedPriceString = Text(entry, "priceText");
        product.metadata.localizedTitle = Text(entry, "title");
        product.metadata.localizedDescription = Text(entry, "description");
        products.push_back(std::move(product));
    }
    return products;
}

// Runs `work` on the main scheduler, or at once when there is none or it refuses the post. Only a
// weak pointer is captured, so queued work does not keep the store alive and is dropped when the
// store is gone. The store must be owned by a shared_ptr: otherwise the weak pointer is empty and
// the work never runs.
void LocalStore::Later(std::function<void(LocalStore&)> work) {
    const tasks::SchedulerHandle main = tasks::Scheduler::InstalledHandle();
    std::weak_ptr<LocalStore> weak = weak_from_this();
    auto run = [weak, work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    };
    if (!main || !main.Post(run))
        run();
}

// Starts over with a new listener and new registrations, but leaves held and pending purchases in
// place. Until the queued part has run, _initialized is false and InitiatePurchase() answers
// PurchasingUnavailable.
void LocalStore::Initialize(std::weak_ptr<IStoreListener> listener,
                            std::vector<ProductRegistration> products) {
    _listener = std::move(listener);
    _initialized = false;
    _registered.clear();
    for (const auto& product : products)
        _registered.push_back(product.id);
    // The failure setting is copied now, so changing it before the queued work runs does not
    // affect this call.
    Later([failure = _initFailure](LocalStore& self) {
        auto listener = self._listener.lock();
        if (!listener)
            return;
        if (failure) {
            listener->OnInitializeFailed(*failure, "the local store was told to fail");
            return;
        }
        if (self.Products().empty()) {
            listener->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable,
                                         "no registered product is in the store's catalogue");
            return;
        }
        // Set before the callback so that the listener can buy from inside OnInitialized().
        // Pending purchases follow after it, when the listener already has the store.
        self._initialized = true;
        listener->OnInitialized(self.shared_from_this());
        self.RedeliverPending();
    });
}

// Gives catalogue products whose id was registered, in catalogue order. Registered ids that the
// catalogue lacks are left out silently. The products are copies, so callers cannot change the
// catalogue.
std::vector<std::shared_ptr<Product>> LocalStore::Products() const {
    std::vector<std::shared_ptr<Product>> products;
    for (const auto& product : _catalogue)
        if (std::find(_registered.begin(), _registered.end(), product->definition.id) !=
            _registered.end())
            products.push_back(std::make_shared<Product>(*product));
    return products;
}

// Returns the catalogue's own object, unlike Products(), so InitiatePurchase() copies it before
// handing it to the listener.
std::shared_ptr<Product> LocalStore::Find(const std::string& productId) const {
    if (std::find(_registered.begin(), _registered.end(), productId) == _registered.end())
        return nullptr;
    for (const auto& product : _catalogue)
        if (product->definition.id == productId)
            return product;
    return nullptr;
}

// Needs the transaction id to be set already, since the id goes into the payload and under the
// signature. Without a signing seed the receipt has no signature, and ReadLocalReceiptPayload()
// refuses it.
std::string LocalStore::MakeReceipt(const Product& purchase) const {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    Json payload{{"store", StoreName},
                 {"productId", purchase.definition.id},
                 {"transactionId", purchase.transactionID},
                 {"purchaseTime", now}};
    if (!_signingSeed.empty()) {
        // The key pair is made from the seed when a receipt is signed, not when the store
        // starts: most runs sign none.
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secret[crypto_sign_SECRETKEYBYTES];
        crypto_sign_seed_keypair(publicKey, secret,
                                 reinterpret_cast<const unsigned char*>(_signingSeed.data()));
        // Taken before the signature is added to the payload. The verifier rebuilds the same text
        // from the parsed fields, so spacing and member order in the payload do not matter.
        const std::string text = SignedText(payload);
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             secret);
        sodium_memzero(secret, sizeof secret);
        payload["signature"] = Base64(signature, sizeof signature);
    }
    // The payload is nested as text, not as an object: a reader parses the outer receipt, takes
    // the "Payload" string and passes that on for verification.
    return Json{{"Store", StoreName},
                {"TransactionID", purchase.transactionID},
                {"Payload", payload.dump()}}
        .dump();
}

std::shared_ptr<Product> LocalStore::MakePurchase(const Product& product) {
    auto purchase = std::make_shared<Product>(product);
    purchase->transactionID = fmt::format("{}-{}", _transactionPrefix, ++_nextTransaction);
    purchase->receipt = MakeReceipt(*purchase);
    return purchase;
}

void LocalStore::InitiatePurchase(const std::string& productId) {
    // Recorded before the checks, so refused attempts are listed too.
    _initiated.push_back(productId);
    auto product = Find(productId);
    if (!_initialized || !product) {
        auto unknown = std::make_shared<Product>();
        unknown->definition.id = productId;
        Fail(product ? std::make_shared<Product>(*product) : unknown,
             _initialized ? PurchaseFailureReason::ProductUnavailable
                          : PurchaseFailureReason::PurchasingUnavailable,
             "the product cannot be bought now");
        return;
    }
    auto waiting = [&](const std::vector<std::shared_ptr<Product>>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto& p) { return p->definition.id == productId; });
    };
    // One unfinished purchase per product: after a delivery that the listener did not complete,
    // buying the same product again fails until ConfirmPendingPurchase() is called for it.
    if (waiting(_held) || waiting(_pending)) {
        Fail(std::make_shared<Product>(*product), PurchaseFailureReason::ExistingPurchasePending,
             "a purchase of this product is not finished yet");
        return;
    }
    switch (_mode) {
        case Mode::Complete:
            Deliver(MakePurchase(*product));
            return;
        case Mode::Decline:
            Fail(std::make_shared<Product>(*product), PurchaseFailureReason::PaymentDeclined,
                 "the payment was declined");
            return;
        case Mode::Cancel:
            Fail(std::make_shared<Product>(*product), PurchaseFailureReason::UserCancelled,
                 "the player cancelled the payment");
            return;
        case Mode::Hold:
            // The receipt is made now, so its purchase time is when the payment began to wait and
            // not when CompleteHeld() lets it through.
            _held.push_back(MakePurchase(*product));
            log::Info("LocalStore: the payment of {} waits", productId);
            return;
    }
}

// Puts the purchase in _pending, unless its transaction is already there, and queues the call to
// the listener. RedeliverPending() uses this too, and the test by transaction id keeps it from
// adding a second entry.
void LocalStore::Deliver(std::shared_ptr<Product> purchase) {
    // Kept until the listener takes it: a delivery that finds no listener stays pending.
    if (std::none_of(_pending.begin(), _pending.end(),
                     [&](const auto& p) { return p->transactionID == purchase->transactionID; }))
        _pending.push_back(purchase);
    Later([purchase](LocalStore& self) {
        auto listener = self._listener.lock();
        if (!listener || !self._initialized)
            return;
        // Compares pointers, not ids, so Deliver() must be given the very object that is in
        // _pending; a copy with the same transaction id would be taken for a confirmed purchase.
        auto still = std::find(self._pending.begin(), self._pending.end(), purchase);
        if (still == self._pending.end())
            return;  // confirmed meanwhile
        const auto copy = std::make_shared<Product>(*purchase);
        // The captured pointer keeps the purchase alive while its entry is erased. If the listener
        // has already confirmed it during the call, the second confirmation finds nothing and does
        // no harm.
        if (listener->ProcessPurchase(copy) == PurchaseProcessingResult::Complete)
            self.ConfirmPendingPurchase(*purchase);
    });
}

void LocalStore::Fail(std::shared_ptr<Product> product, PurchaseFailureReason reason,
                      std::string message) {
    // Nothing is stored for a failure: if the listener is gone when this runs, the report is lost,
    // whereas a delivery stays pending.
    Later([product = std::move(product), reason, message = std::move(message)](LocalStore& self) {
        if (auto listener = self._listener.lock())
            listener->OnPurchaseFailed(product,
                                       {product->definition.id, reason, std::move(message)});
    });
}

void LocalStore::ConfirmPendingPurchase(const Product& purchase) {
    // Matched by transaction id because the listener was given a copy. An unknown or already
    // confirmed id is ignored, so each purchase enters _confirmed once.
    auto found = std::find_if(_pending.begin(), _pending.end(), [&](const auto& p) {
        return p->transactionID == purchase.transactionID;
    });
    if (found == _pending.end())
        return;
    _confirmed.push_back((*found)->transactionID);
    _pending.erase(found);
}

int LocalStore::CompleteHeld() {
    // The list is emptied before the deliveries, since a listener called at once may start a
    // purchase that adds to _held during the loop.
    auto held = std::exchange(_held, {});
    for (auto& purchase : held)
        Deliver(std::move(purchase));
    // Moving the pointers out leaves the vector's size unchanged, so this still counts the
    // purchases.
    return static_cast<int>(held.size());
}

int LocalStore::FailHeld(PurchaseFailureReason reason) {
    auto held = std::exchange(_held, {});
    for (auto& purchase : held) {
        auto product = std::make_shared<Product>(*purchase);
        // The purchase got its id and receipt when it was put on hold; a failed one must not carry
        // proof of payment to the listener.
        product->receipt.clear();
        product->transactionID.clear();
        Fail(std::move(product), reason, "the payment did not go through");
    }
    return static_cast<int>(held.size());
}

int LocalStore::RedeliverPending() {
    // Loops over a copy, because a delivery that runs at once can confirm its purchase and erase
    // it from _pending. The result counts deliveries started, not accepted.
    const auto pending = _pending;
    for (const auto& purchase : pending)
        Deliver(purchase);
    return static_cast<int>(pending.size());
}

std::vector<std::string> LocalStore::Held() const {
    std::vector<std::string> ids;
    for (const auto& p : _held)
        ids.push_back(p->definition.id);
    return ids;
}

std::vector<std::string> LocalStore::Pending() const {
    std::vector<std::string> ids;
    for (const auto& p : _pending)
        ids.push_back(p->definition.id);
    return ids;
}

std::string LocalStore::LoadSigningKey(const data::DataAssets& assets, const std::string& name) {
    const auto text = assets.ReadText("StoreSettings", name);
    // A missing asset becomes null and broken JSON a discarded value. Neither is an object, so
    // both give the same empty result as a missing key.
    const Json settings = text ? Json::parse(*text, nullptr, false) : Json();
    return settings.is_object() ? Text(settings, "receiptSigningKey") : std::string();
}

bool LocalStore::SetSigningKey(const std::string& signingKey) {
    // Decoded into a local first, so a refused key leaves the seed set before in force.
    auto seed = KeyBytes(signingKey, crypto_sign_SEEDBYTES);
    if (!seed)
        return false;
    _signingSeed = std::move(*seed);
    return true;
}

// Derives the public half of the pair that MakeReceipt() signs with. A seed always gives the same
// pair, so the result fits receipts signed with the same key; text that is not a valid seed gives
// an empty result.
std::string ReceiptVerifyKey(const std::string& signingKey) {
    const auto seed = KeyBytes(signingKey, crypto_sign_SEEDBYTES);
    if (!seed)
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secret,
                             reinterpret_cast<const unsigned char*>(seed->data()));
    sodium_memzero(secret, sizeof secret);
    return Base64(publicKey, sizeof publicKey);
}

std::optional<LocalReceipt> ReadLocalReceiptPayload(const std::string& payload,
                                                    const std::string& verifyKey) {
    const auto key = KeyBytes(verifyKey, crypto_sign_PUBLICKEYBYTES);
    const Json value = Json::parse(payload, nullptr, false);
    // The object test has to come before SignedText(), whose value() call throws on JSON of
    // another kind.
    if (!key || !value.is_object() || Text(value, "store") != LocalStore::StoreName)
        return std::nullopt;
    const auto signature = KeyBytes(Text(value, "signature"), crypto_sign_BYTES);
    const std::string text = SignedText(value);
    if (!signature || crypto_sign_verify_detached(
                          reinterpret_cast<const unsigned char*>(signature->data()),
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          reinterpret_cast<const unsigned char*>(key->data())) != 0)
        return std::nullopt;
    LocalReceipt receipt{Text(value, "productId"), Text(value, "transactionId")};
    // Still needed after a good signature, because SignedText() writes a missing field as "" and a
    // receipt without an id could therefore verify.
    if (receipt.productId.empty() || receipt.transactionId.empty())
        return std::nullopt;
    return receipt;
}

}  // namespace gorvane::purchasing
