// The local in-app purchase store: its catalogue file, what each mode does with a purchase, the
// payments that wait, and the redelivery of purchases the listener did not take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Data/DataAssets.h"
#include "Platform/Purchasing/LocalStore.h"
#include "testing/Purchasing/FakeStore.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::purchasing {
namespace {

// Records what the store reports, in order of arrival, so that a test can compare whole histories
// and not just the last call. The answer field is read at the moment of delivery, so a test sets
// it before the purchase reaches the listener.
class Listener : public IStoreListener {
public:
    // The controller stays null until the store has initialised, which makes a null check the test
    // for success.
    void OnInitialized(std::shared_ptr<IStoreController> c) override { controller = c; }
    void OnInitializeFailed(InitializationFailureReason reason, const std::string&) override {
        initFailures.push_back(reason);
    }
    PurchaseProcessingResult ProcessPurchase(std::shared_ptr<Product> purchase) override {
        delivered.push_back(purchase);
        return answer;
    }
    void OnPurchaseFailed(std::shared_ptr<Product>, const PurchaseFailureDescription& f) override {
        failures.push_back(f.reason);
    }

    std::shared_ptr<IStoreController> controller;
    std::vector<InitializationFailureReason> initFailures;
    std::vector<std::shared_ptr<Product>> delivered;
    std::vector<PurchaseFailureReason> failures;
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
};

constexpr const char* kPack = "com.brinewick.gorvane.200credits";

class LocalStoreTest : public testing::WorldTest {
protected:
    // Registers the products and lets one frame pass for the answer. The listener must not have a
    // controller yet, so a test that needs a second store or listener either replaces both members
    // first or calls Initialize itself.
    void Init(std::vector<ProductRegistration> products = {{kPack}}) {
        store->Initialize(listener, std::move(products));
        EXPECT_FALSE(listener->controller) << "the answer comes at the next frame";
        Step();
    }

    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(LocalStoreTest, TheShippedCatalogueListsTheFiveCreditPacks) {
    const auto products = LocalStore::LoadCatalogue(data::DataAssets(), "Local");
    // An assertion and not an expectation, because the lines below index entries 0 and 4. They
    // also fix the order of the catalogue.
    ASSERT_EQ(products.size(), 5u);
    EXPECT_EQ(products[0].definition.id, kPack);
    EXPECT_EQ(products[0].definition.storeSpecificId, kPack);
    // The price is compared as text, so its decimal digits have to match exactly.
    EXPECT_EQ(products[0].metadata.localizedPrice.Text(), "1.99");
    EXPECT_EQ(products[0].metadata.localizedPriceString, "$1.99");
    EXPECT_EQ(products[0].metadata.isoCurrencyCode, "USD");
    ASSERT_TRUE(products[0].definition.payout);
    EXPECT_EQ(products[0].definition.payout->quantity, 200);
    EXPECT_EQ(products[4].definition.id, "com.brinewick.gorvane.11250credits");

    // A data root of the test's own, laid out as the loader expects it: the catalogue called Bad
    // is read from StoreProducts/Bad.json under the root.
    const auto root = std::filesystem::temp_directory_path() / "gorvane-local-store-test";
    std::filesystem::create_directories(root / "StoreProducts");
    // In turn: an object where a list is expected, an entry without an id, and a price that is not
    // a number.
    for (const char* bad : {"{}", R"([{"price": "1"}])", R"([{"id": "x", "price": "cheap"}])"}) {
        SCOPED_TRACE(bad);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it. Each pass truncates what the previous one wrote.
        std::ofstream(root / "StoreProducts" / "Bad.json") << bad;
        EXPECT_THROW(LocalStore::LoadCatalogue(data::DataAssets(root), "Bad"), data::DataError);
    }
    // An absent catalogue is an error too, not an empty list of products.
    EXPECT_THROW(LocalStore::LoadCatalogue(data::DataAssets(root), "Missing"), data::DataError);
    std::filesystem::remove_all(root);
}

TEST_F(LocalStoreTest, OnlyRegisteredProductsAreSoldAndListed) {
    // The listener is attached by Initialize, so this early purchase has nobody to report to, and
    // it must not surface as a failure later.
    store->InitiatePurchase(kPack);
    Step();
    EXPECT_EQ(listener->failures.size(), 0u) << "no listener before the initialisation";
    Init();
    ASSERT_TRUE(listener->controller);
    ASSERT_EQ(listener->controller->Products().size(), 1u);
    // Init registered one product, and this is a different one. The refusal arrives as a failure
    // callback at the next frame, not as a result of the call.
    store->InitiatePurchase("com.brinewick.gorvane.900credits");
    Step();
    EXPECT_EQ(listener->failures, std::vector{PurchaseFailureReason::ProductUnavailable});

    // A store with nothing in its catalogue can match no registration. The listener still holds
    // the first store's controller, so the check reads the recorded failure instead.
    auto empty = std::make_shared<FakeStore>(std::vector<Product>{});
    empty->Initialize(listener, {{kPack}});
    Step();
    EXPECT_EQ(listener->initFailures,
              std::vector{InitializationFailureReason::NoProductsAvailable});
}

TEST_F(LocalStoreTest, EachModeOfAPurchase) {
    struct Case {
        LocalStore::Mode mode;
        PurchaseProcessingResult answer;
        int delivered;
        std::vector<PurchaseFailureReason> failures;
        std::size_t pending, confirmed;
    };
    // The listener's answer matters in Complete mode alone, as no other mode delivers the product.
    // There, Complete moves the purchase to the confirmed ones (0 pending, 1 confirmed), while
    // Pending leaves it waiting (1 pending, 0 confirmed).
    const Case cases[] = {
        {LocalStore::Mode::Complete, PurchaseProcessingResult::Complete, 1, {}, 0, 1},
        {LocalStore::Mode::Complete, PurchaseProcessingResult::Pending, 1, {}, 1, 0},
        {LocalStore::Mode::Decline,
         PurchaseProcessingResult::Complete,
         0,
         {PurchaseFailureReason::PaymentDeclined},
         0,
         0},
        {LocalStore::Mode::Cancel,
         PurchaseProcessingResult::Complete,
         0,
         {PurchaseFailureReason::UserCancelled},
         0,
         0},
        {LocalStore::Mode::Hold, PurchaseProcessingResult::Complete, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A new store and listener for each case: the counts start from zero, and Init requires a
        // listener without a controller.
        store = std::make_shared<FakeStore>();
        listener = std::make_shared<Listener>();
        listener->answer = c.answer;
        Init();
        store->SetMode(c.mode);
        store->InitiatePurchase(kPack);
        Step();
        EXPECT_EQ(static_cast<int>(listener->delivered.size()), c.delivered);
        EXPECT_EQ(listener->failures, c.failures);
        EXPECT_EQ(store->Pending().size(), c.pending);
        EXPECT_EQ(store->Confirmed().size(), c.confirmed);
        // A held payment is neither delivered nor failed, so this list is the one place where it
        // shows.
        EXPECT_EQ(store->Held().size(), c.mode == LocalStore::Mode::Hold ? 1u : 0u);
    }
}

TEST_F(LocalStoreTest, AReceiptNamesTheStoreProductAndTransactionUnderItsSignature) {
    const std::string signingKey = "9o4PrkLiRn7dBW83/I0/a5aUHCXTscrU30l0aHCDFoQ=";
    const std::string verifyKey = ReceiptVerifyKey(signingKey);
    ASSERT_FALSE(verifyKey.empty());
    // A malformed key is refused by the return value. The good key is set before the purchase, so
    // that the receipt carries a signature the verify key accepts.
    EXPECT_FALSE(store->SetSigningKey("not a key"));
    ASSERT_TRUE(store->SetSigningKey(signingKey));
    Init();
    store->InitiatePurchase(kPack);
    Step();
    ASSERT_EQ(listener->delivered.size(), 1u);
    // This refers to the product, not to the vector's element. It stays valid when later
    // deliveries make the vector grow, because the recorded shared pointer keeps the product
    // alive.
    const auto& purchase = *listener->delivered[0];
    const auto receipt = nlohmann::json::parse(purchase.receipt);
    EXPECT_EQ(receipt["Store"], "LocalStore");
    EXPECT_EQ(receipt["TransactionID"], purchase.transactionID);
    // The payload is itself JSON text held in a string of the receipt, so it is parsed separately.
    const std::string payload = receipt["Payload"].get<std::string>();
    const auto read = ReadLocalReceiptPayload(payload, verifyKey);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->productId, kPack);
    EXPECT_EQ(read->transactionId, purchase.transactionID);

    // Forged or altered payloads, and keys that verify nothing.
    auto altered = nlohmann::json::parse(payload);
    // The old signature is kept while the product changes from the 200 pack to the 11250 pack. The
    // reader must notice, so the signature has to cover the product id.
    altered["productId"] = "com.brinewick.gorvane.11250credits";
    auto unsigned_ = nlohmann::json::parse(payload);
    unsigned_.erase("signature");
    // Derived from a second signing key, so that the payload is intact and the key is the only
    // thing that differs.
    const std::string otherKey = ReceiptVerifyKey("z6lK6jUtVDIre9VnUPgGcvWo13EWm9sFH4pOY3TTbDg=");
    struct Case {
        std::string payload;
        std::string key;
    };
    for (const Case& c :
         {Case{"", verifyKey}, Case{"{}", verifyKey},
          Case{R"({"store":"LocalStore","productId":"a","transactionId":"b"})", verifyKey},
          Case{R"({"store":"LocalStore","productId":"a","transactionId":"b","signature":"AAAA"})",
               verifyKey},
          Case{altered.dump(), verifyKey}, Case{unsigned_.dump(), verifyKey},
          Case{payload, otherKey}, Case{payload, ""}, Case{payload, "bm90IGEga2V5"}})
        EXPECT_FALSE(ReadLocalReceiptPayload(c.payload, c.key)) << c.payload << " " << c.key;

    // Two purchases have distinct transactions; two stores too.
    store->InitiatePurchase(kPack);
    // The listener answered Complete to the first purchase, so nothing of this product is waiting
    // and the second one goes through.
    Step();
    ASSERT_EQ(listener->delivered.size(), 2u);
    EXPECT_NE(listener->delivered[1]->transactionID, purchase.transactionID);
    auto other = std::make_shared<FakeStore>();
    // Initialised directly, since Init works on the fixture's own store and expects a listener
    // without a controller.
    other->Initialize(listener, {{kPack}});
    Step();
    other->InitiatePurchase(kPack);
    Step();
    EXPECT_NE(listener->delivered.back()->transactionID, purchase.transactionID);
}

TEST_F(LocalStoreTest, HeldPaymentsAndPendingPurchasesWaitForTheirCommand) {
    listener->answer = PurchaseProcessingResult::Pending;
    Init();
    store->SetMode(LocalStore::Mode::Hold);
    store->InitiatePurchase(kPack);
    Step();
    // The first payment is still held, so a second purchase of the same product is refused instead
    // of being queued beside it.
    store->InitiatePurchase(kPack);
    Step();
    EXPECT_EQ(listener->failures, std::vector{PurchaseFailureReason::ExistingPurchasePending});
    // The count is 1 and not 2, as the refused purchase was never held. The delivery itself
    // follows at the next frame.
    EXPECT_EQ(store->CompleteHeld(), 1);
    Step();
    ASSERT_EQ(listener->delivered.size(), 1u);
    EXPECT_EQ(store->Pending(), std::vector<std::string>{kPack});

    // A new listener (the next login) gets the pending purchase again after its initialisation;
    // a confirmed purchase is not delivered again.
    auto next = std::make_shared<Listener>();
    store->Initialize(next, {{kPack}});
    // Two frames leave room for the answer to the initialisation and then for the redelivery.
    Step(2);
    ASSERT_EQ(next->delivered.size(), 1u);
    // The same transaction shows that this is the old purchase handed over again, not a new one.
    EXPECT_EQ(next->delivered[0]->transactionID, listener->delivered[0]->transactionID);
    next->controller->ConfirmPendingPurchase(*next->delivered[0]);
    EXPECT_TRUE(store->Pending().empty());
    EXPECT_EQ(store->RedeliverPending(), 0);

    // The store is still in Hold mode: changing the listener did not reset it, so this payment is
    // held like the first.
    store->InitiatePurchase(kPack);
    Step();
    // The caller chooses the reason, and it reaches the listener of the latest initialisation.
    EXPECT_EQ(store->FailHeld(PurchaseFailureReason::PaymentDeclined), 1);
    Step();
    EXPECT_EQ(next->failures, std::vector{PurchaseFailureReason::PaymentDeclined});
    EXPECT_TRUE(store->Held().empty());
}

// The shipped store signs with the key whose verify key the shipped world's servers hold.
TEST(LocalStoreSettingsTest, TheShippedSigningKeyMatchesTheWorldsVerifyKey) {
    const data::DataAssets assets;
    const std::string signingKey = LocalStore::LoadSigningKey(assets, "Local");
    ASSERT_FALSE(signingKey.empty());
    std::ifstream file(data::DataAssets::DefaultRoot() / "ServerWorld" / "Default.json");
    const auto world = nlohmann::json::parse(file);
    // The two values live in separate data files and must change together. A new signing key
    // without its verify key would give receipts that the world's key does not accept.
    EXPECT_EQ(ReceiptVerifyKey(signingKey),
              world["settings"]["localStoreReceiptKey"].get<std::string>());
}

}  // namespace
}  // namespace gorvane::purchasing
