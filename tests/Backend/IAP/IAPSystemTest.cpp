// The purchase service over the local store and the embedded server's receipt validation: what
// each outcome of a purchase leaves in the store, on the server and on the bus, and that no log
// line carries a receipt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/IAP/IAPSystem.h"
#include "Platform/GameServer/Exceptions.h"
#include "Platform/Log/Log.h"
#include "Server/PurchaseRpcs.h"
#include "testing/Purchasing/FakeStore.h"
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using purchasing::FakeStore;
using purchasing::LocalStore;
using testing::Json;

// The store's id of the 200 pack. The server's product object below carries it as storeId, which
// ties a purchase to what it grants.
constexpr const char* kPack = "com.brinewick.gorvane.200credits";
// A receipt that names another store than the test's own. Its order id and signature are
// distinctive texts that can be searched for in the logs.
constexpr const char* kGoogleReceipt =
    R"({"Store":"GooglePlay","TransactionID":"GPA.77","Payload":"{\"json\":\"{\\\"orderId\\\":\\\"GPA.77\\\",\\\"productId\\\":\\\"com.brinewick.gorvane.200credits\\\"}\",\"signature\":\"sig-secret-77\"}"})";

// The test's own store signing key; the server verifies with its verify key.
constexpr const char* kSigningKey = "9o4PrkLiRn7dBW83/I0/a5aUHCXTscrU30l0aHCDFoQ=";

// Gives a store with nothing pending or confirmed, whose receipts are signed with the key the
// server's verify key is derived from.
std::shared_ptr<FakeStore> SigningStore() {
    auto store = std::make_shared<FakeStore>();
    store->SetSigningKey(kSigningKey);
    return store;
}

// Passes requests on and loses the answer of the first receipt validation (the server did
// validate it).
class LosingTransport : public gameserver::ITransport {
public:
    explicit LosingTransport(std::shared_ptr<gameserver::ITransport> inner)
        : _inner(std::move(inner)) {}
    tasks::Task<gameserver::TransportResponse> SendAsync(
        gameserver::TransportRequest request) override {
        // Decided before the request is moved away. The flag is also set before the wait, so a
        // second validation sent while the first is under way keeps its answer.
        const bool lose = request.Operation == gameserver::ops::kPurchaseValidateGoogle && !_lost;
        _lost = _lost || lose;
        tasks::Task<gameserver::TransportResponse> sent = _inner->SendAsync(std::move(request));
        // The inner answer is awaited before the exception is thrown, so the server has done its
        // work and the client alone does not know it.
        gameserver::TransportResponse response = co_await sent;
        if (lose)
            throw gameserver::TransportException("the answer was lost");
        co_return response;
    }
    std::shared_ptr<gameserver::IRealtimeChannel> NewRealtimeChannel() override {
        return _inner->NewRealtimeChannel();
    }

private:
    std::shared_ptr<gameserver::ITransport> _inner;
    bool _lost = false;
};

// Adds the purchase side to the player-data fixture: the server gets the validation, its key and
// one product, and a listener collects the announcements. The service itself starts in Login, so a
// test can first set the store's mode, receipt or failure.
class IAPSystemTest : public testing::ServerPlayerDataTest {
protected:
    IAPSystemTest() {
        PurchaseRpcs::Install(*server);
        // The server is given only the verify key derived from the signing key, which is enough to
        // check receipts.
        server->SetSetting(PurchaseRpcs::VerifyKeySetting,
                           purchasing::ReceiptVerifyKey(kSigningKey));
        gameserver::WriteStorageObject pack;
        pack.Collection = PurchaseRpcs::ProductsCollection;
        // The product's name is the storage key. The quantity of 200 in its value is the amount by
        // which the tests expect the credits to rise.
        pack.Key = "200 Credits";
        pack.Value =
            Json{{"productName", "200 Credits"},
                 {"storeId", kPack},
                 {"currentPrice", 1.99},
                 {"products", Json::array({{{"type", 0}, {"quantity", 200}, {"coin", 6}}})}}
                .dump();
        // The object belongs to the system user and is closed to clients for reading and writing;
        // the server reads it itself.
        pack.PermissionRead = gameserver::ReadPermission::NoRead;
        pack.PermissionWrite = gameserver::WritePermission::NoWrite;
        server->WriteStorage(gameserver::kSystemUserId, pack);
        listeners.Add<AfterValidatePurchaseEvent>([this](const AfterValidatePurchaseEvent& e) {
            // Joins name and store id into one text, such as "200 Credits
            // com.brinewick.gorvane.200credits", so one comparison checks both.
            announced.push_back(e.ProductName.Str() + " " + e.IapProduct->definition.id);
        });
    }
    ~IAPSystemTest() override {
        // A test may have disposed the service already, so Dispose has to bear a second call.
        if (iap)
            iap->Dispose();
    }

    void Login() {
        StartServiceSettled();
        // Takes the store that the member holds at this moment, so a test that replaces it must do
        // so before Login. The store becomes ready some frames later, hence the wait.
        iap = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(client, session, store));
        Settle([&] { return iap->StoreReady(); });
        ASSERT_TRUE(iap->StoreReady());
    }

    // Signs in with a client whose first receipt validation loses its answer.
    void LoginLosingTheFirstValidationAnswer() {
        StartServiceSettled();
        // Wraps the fixture's transport, so the validations of this client are still recorded
        // there, including the one whose answer is lost.
        auto losing =
            gameserver::CreateClient(gameserver::Endpoint{"http", "127.0.0.1", 7350, kServerKey},
                                     std::make_shared<LosingTransport>(transport));
        iap = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(losing, session, store));
        Settle([&] { return iap->StoreReady(); });
    }

    void Buy() {
        // The click only starts the purchase. Settling lets the store complete it and the
        // validation answer, unless the store is set to hold payments.
        iap->OnPurchaseClicked("200 Credits", kPack);
        Settle();
    }

    std::int64_t Credits() {
        // Reads the wallet on the server, not the client's copy, and takes a missing entry as 0.
        return Json::parse(server->FindAccount(userId)->Wallet).value("credits", 0);
    }

    std::shared_ptr<FakeStore> store = SigningStore();
    std::shared_ptr<IAPSystem> iap;
    std::vector<std::string> announced;
    // Captures from the start of the test, so a search covers the login and every round of a loop.
    log::Capture logs;
};

TEST_F(IAPSystemTest, EachOutcomeOfAPurchase) {
    struct Case {
        const char* name;
        LocalStore::Mode mode;
        bool refuseFirstValidation;
        bool validated;          // confirmed, credited and announced once
        const char* failureLog;  // the store's failure, logged
    };
    const Case cases[] = {
        {"validated", LocalStore::Mode::Complete, false, true, nullptr},
        {"refused, then redelivered", LocalStore::Mode::Complete, true, true, nullptr},
        {"store failure", LocalStore::Mode::Decline, false, false,
         "OnPurchaseFailed: failureReason: PaymentDeclined"},
        {"cancelled", LocalStore::Mode::Cancel, false, false,
         "OnPurchaseFailed: failureReason: UserCancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int validations = 0;
        // The validator refers to locals of this round, so each round installs its own before its
        // purchase. In the refusing case the counter makes the first validation throw and lets
        // later ones through to the real check.
        server->SetPurchaseValidator([&](auto& s, const std::string& user, const std::string& r) {
            if (c.refuseFirstValidation && validations++ == 0)
                throw gameserver::ApiResponseException(gameserver::ErrorKind::Internal,
                                                       "Validation is unavailable.");
            return PurchaseRpcs::ValidateReceipt(s, user, r);
        });
        // A new store per round keeps the pending and confirmed purchases of one case out of the
        // next. It has to be in place before Login passes it to the service.
        store = SigningStore();
        store->SetMode(c.mode);
        announced.clear();
        Login();
        // The account is the same in all rounds and keeps its credits, so each round compares with
        // its own starting amount: after the first case the second begins 200 higher.
        const std::int64_t before = Credits();
        Buy();

        if (c.refuseFirstValidation) {
            EXPECT_TRUE(announced.empty());
            EXPECT_TRUE(store->Confirmed().empty()) << "a refused purchase is not confirmed";
            EXPECT_EQ(store->Pending(), std::vector<std::string>{kPack});
            EXPECT_EQ(Credits(), before);
            // The refused purchase is still pending, so the store can deliver it again. From here
            // the case must pass the same checks as one validated at once.
            EXPECT_EQ(store->RedeliverPending(), 1);
            Settle();
        }
        EXPECT_EQ(store->Confirmed().size(), c.validated ? 1u : 0u);
        EXPECT_TRUE(store->Pending().empty());
        EXPECT_EQ(Credits(), before + (c.validated ? 200 : 0));
        EXPECT_EQ(announced, c.validated
                                 ? std::vector<std::string>{std::string("200 Credits ") + kPack}
                                 : std::vector<std::string>{});
        if (c.validated) {
            ASSERT_TRUE(service->FetchWallet());
            // Compares the player-data service's wallet with the server's amount, which shows that
            // the client's copy was renewed after the grant.
            EXPECT_EQ(service->FetchWallet()->Credits, before + 200) << "the wallet is read again";
        } else {
            // A payment that failed in the store has no receipt to check, so no validation is
            // sent.
            EXPECT_TRUE(transport->Requests(gameserver::ops::kPurchaseValidateGoogle).empty());
            EXPECT_TRUE(logs.Contains(c.failureLog));
        }
        // Both services end before the next round's Login starts new ones, so no old one hears the
        // next purchase.
        iap->Dispose();
        service->Dispose();
    }
    // Searched once for all four cases. The words are parts of a receipt, so finding one would
    // mean that a receipt was written to the log.
    const std::string text = logs.Text();
    for (const char* secret : {"Payload", "purchaseTime", "\"store\""})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
}

TEST_F(IAPSystemTest, AReceiptOfAnotherStoreIsRefusedAndStaysPendingUnlogged) {
    // Replaces the signed receipt the store would give out. The payment itself still completes, so
    // it is the validation that fails.
    store->SetReceipt(kGoogleReceipt);
    Login();
    const std::int64_t before = Credits();
    Buy();
    EXPECT_TRUE(announced.empty());
    // An unconfirmed purchase stays with the store, so the payment is not lost although nothing
    // was granted.
    EXPECT_EQ(store->Pending(), std::vector<std::string>{kPack});
    EXPECT_EQ(Credits(), before);
    // The failure has to be reported, but the next two checks demand that the report leaves out
    // the receipt's signature and order.
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "was not validated"));
    EXPECT_EQ(logs.Text().find("sig-secret-77"), std::string::npos) << logs.Text();
    EXPECT_EQ(logs.Text().find("orderId"), std::string::npos) << logs.Text();
}

TEST_F(IAPSystemTest, APurchaseValidatedWhoseAnswerWasLostIsCreditedAndAnnouncedOnce) {
    LoginLosingTheFirstValidationAnswer();
    const std::int64_t before = Credits();
    Buy();
    EXPECT_EQ(Credits(), before + 200) << "the server granted the pack";
    // Without an answer the client cannot know of the grant, so it neither announces nor confirms
    // the purchase.
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(store->Pending(), std::vector<std::string>{kPack});

    // Delivered again, the server answers it as seen before: confirmed, not granted again, and
    // not announced a second time.
    store->RedeliverPending();
    Settle();
    EXPECT_EQ(Credits(), before + 200);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(store->Confirmed().size(), 1u);
    EXPECT_TRUE(store->Pending().empty());
    // One request for the lost answer and one for the second delivery; the credits rose by 200 in
    // total, not by 400.
    EXPECT_EQ(transport->Requests(gameserver::ops::kPurchaseValidateGoogle).size(), 2u);
}

// A validation whose answer did not come back waits, is told, and is tried again once when the
// connection comes back.
TEST_F(IAPSystemTest, AWaitingPaymentIsValidatedOnceWhenTheConnectionComesBack) {
    LoginLosingTheFirstValidationAnswer();
    std::vector<std::string> told;
    listeners.Add<ResponseErrorEvent>(
        [&](const ResponseErrorEvent& e) { told.push_back(e.ErrorMessage.Str()); });
    Buy();
    EXPECT_TRUE(iap->HasWaitingPayment());
    // Compares the whole list, so the player must be told exactly once.
    EXPECT_EQ(told, std::vector<std::string>{std::string(IAPSystem::WaitingPaymentMessage)});

    // The connection is back: one validation confirms it, and a later return starts none.
    iap->RetryWaitingPurchases();
    Settle();
    EXPECT_FALSE(iap->HasWaitingPayment());
    EXPECT_EQ(store->Confirmed().size(), 1u);
    EXPECT_TRUE(store->Pending().empty());
    iap->RetryWaitingPurchases();
    Settle();
    // Buy sent the first request and the first retry the second. The second retry finds nothing
    // waiting and adds none.
    EXPECT_EQ(transport->Requests(gameserver::ops::kPurchaseValidateGoogle).size(), 2u);
}

TEST_F(IAPSystemTest, APaymentThatCompletesAfterTheLoginEndedGoesToTheNextLogin) {
    Login();
    const std::int64_t before = Credits();
    // In this mode the payment stays open in the store after Buy, which lets the test end the
    // login before it completes.
    store->SetMode(LocalStore::Mode::Hold);
    Buy();
    auto ended = iap;
    ended->Dispose();
    // The payment completes with the service disposed: it must send no validation and leave the
    // purchase pending.
    store->CompleteHeld();
    Settle();
    EXPECT_TRUE(transport->Requests(gameserver::ops::kPurchaseValidateGoogle).empty());
    EXPECT_EQ(store->Pending(), std::vector<std::string>{kPack});

    iap = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(client, session, store));
    // Nobody asks the store to deliver again. Starting a new service on the same store is enough
    // to bring the pending purchase to it.
    Settle([&] { return !store->Confirmed().empty(); });
    EXPECT_EQ(store->Confirmed().size(), 1u);
    EXPECT_EQ(Credits(), before + 200);
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(IAPSystemTest, ADeliveryDuringItsValidationStartsNoSecondOne) {
    Login();
    store->SetMode(LocalStore::Mode::Hold);
    Buy();
    ASSERT_EQ(store->Held(), std::vector<std::string>{kPack});
    store->CompleteHeld();
    // No frame runs between the two deliveries, so the second arrives while the first one's
    // validation is still open. Letting both through would give two requests and could announce
    // the purchase twice.
    store->RedeliverPending();
    Settle();
    EXPECT_EQ(transport->Requests(gameserver::ops::kPurchaseValidateGoogle).size(), 1u);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(store->Confirmed().size(), 1u);
}

TEST_F(IAPSystemTest, PurchasesWaitForTheStoresInitialisationAndTheLastNameIsAnnounced) {
    StartServiceSettled();
    // Set before Provide, since that is where the store's initialisation begins.
    store->FailInitialization(purchasing::InitializationFailureReason::PurchasingUnavailable);
    auto failed = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(client, session, store));
    // Tried before any frame has run: a purchase is refused with an exception while the store is
    // not ready, not queued for later.
    EXPECT_THROW(failed->OnPurchaseClicked("200 Credits", kPack), std::logic_error);
    Settle();
    EXPECT_FALSE(failed->StoreReady());
    EXPECT_THROW(failed->FetchProductCollection(), std::logic_error);
    EXPECT_TRUE(logs.Contains("OnInitializeFailed: error: PurchasingUnavailable"));
    failed->Dispose();

    // Clears the failure, so the same store initialises for the next service.
    store->FailInitialization(std::nullopt);
    iap = std::static_pointer_cast<IAPSystem>(IAPSystem::Provide(client, session, store));
    Settle([&] { return iap->StoreReady(); });
    const auto products = iap->FetchProductCollection();
    // The five products come from the client's side; the server in this test holds just the 200
    // pack.
    ASSERT_EQ(products.size(), 5u);
    EXPECT_EQ(products[0]->definition.id, kPack);
    EXPECT_EQ(products[0]->metadata.localizedPriceString, "$1.99");

    // One name slot: the announcement carries the name of the purchase started last.
    store->SetMode(LocalStore::Mode::Hold);
    iap->OnPurchaseClicked("first", kPack);
    // Overwrites the name "first" while both payments are held. When they complete, the 200 pack
    // is announced as "second", though it was started under the other name.
    iap->OnPurchaseClicked("second", "com.brinewick.gorvane.900credits");
    store->CompleteHeld();
    Settle();
    EXPECT_EQ(announced, (std::vector<std::string>{std::string("second ") + kPack}))
        << "the 900 pack is not on this server, so only the 200 pack validates";
}

TEST_F(IAPSystemTest, TheServersProductsAndTheChargeRequestsBody) {
    Login();
    const IAPPurchases products = Run(iap->FetchProductCollectionDesktop());
    ASSERT_TRUE(products.contains("200 Credits"));
    // The price passes through JSON into a float, so it is compared with a float's tolerance.
    EXPECT_FLOAT_EQ(products.at("200 Credits").CurrentPrice, 1.99f);
    EXPECT_EQ(products.at("200 Credits").Products[0].Quantity, 200);

    server->RegisterRpc("createChargeKavrinRpc", [](const auto&, const std::string& payload) {
        // Compares the body as text, so the capital P of ProductId and the absence of spaces are
        // part of what is checked.
        EXPECT_EQ(payload, R"({"ProductId":"com.brinewick.gorvane.200credits"})");
        return std::optional<std::string>(
            R"({"paymentUrl":"https://pay.example/charge/c 1?token=t","chargeId":"c 1"})");
    });
    const KavrinCharge charge = Run(iap->CreateChargeKavrinRpc({json::Text(kPack)}));
    EXPECT_EQ(charge.ChargeId.Str(), "c 1") << "answers are read ignoring case";
    // The payment address carries a token, which must stay out of the log.
    EXPECT_EQ(logs.Text().find("token=t"), std::string::npos);

    // Answers without a payload. The call must then fail with a message that names the RPC, not
    // return an empty result.
    server->RegisterRpc("verifyChargeKavrinRpc",
                        [](const auto&, const std::string&) { return std::nullopt; });
    EXPECT_EQ(FailureOf(iap->VerifyChargeKavrinRpc({json::Text("c 1")})),
              "Failed to create rpc verifyChargeKavrinRpc");
}

}  // namespace
}  // namespace gorvane
