// The credits screen over a purchase service double: its cards and selection, the buy button's
// states, closing on a validated purchase, and the wallet-charge path with its payment page and
// status poll against a loopback server.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Audio/IAudioService.h"
#include "Backend/Events/CatalogueEvents.h"
#include "Backend/IAP/IIAPService.h"
#include "Gameplay/Items/ItemData.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "UI/Credits/CreditsScene.h"
#include "UI/Credits/IAPCreditsScreen.h"
#include "UI/Credits/OfferCard.h"
#include "UI/Credits/Selection.h"
#include "UI/Widgets/SharedWidgets.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "testing/Purchasing/FakeStore.h"
#include "tests/Platform/Http/HttpTestSupport.h"
#include "tests/Support/TestSubscriptions.h"

namespace gorvane {
namespace {

using purchasing::FakeStore;

// Stands in for the purchase service: it answers from the fields a test fills and records each
// request for buying, charging and verifying. The charge and verification coroutines return
// without awaiting anything, so the waits in these tests come from frames and the loopback server,
// not from this double.
class FakeIAPService : public IIAPService {
public:
    std::vector<std::shared_ptr<purchasing::Product>> FetchProductCollection() override {
        return products;
    }
    tasks::Task<IAPPurchases> FetchProductCollectionDesktop() override { co_return IAPPurchases{}; }
    void OnPurchaseClicked(std::string name, std::string id) override {
        // Name and id are joined by one space, so a single string checks both, as in "Bag pack.b".
        purchases.push_back(name + " " + id);
    }
    tasks::Task<KavrinCharge> CreateChargeKavrinRpc(KavrinPayload payload) override {
        chargedProducts.push_back(payload.ProductId.Str());
        // The field is read when the call runs, so a test has to fill it before it calls
        // handleKavrinCreateCharge. Opening the screen first is fine.
        co_return charge;
    }
    tasks::Task<KavrinChargeVerification> VerifyChargeKavrinRpc(
        KavrinCheckStatusPayload payload) override {
        // Kept exactly as the screen passed it. The poll test relies on this to tell the plain id
        // "ch/7 8" from its escaped form in the URL.
        verified.push_back(payload.TransactionId.Str());
        // Verification succeeds whatever the id. The tests check whether it was asked for and with
        // which id, not what follows a refusal.
        co_return KavrinChargeVerification{true};
    }

    std::vector<std::shared_ptr<purchasing::Product>> products;
    std::vector<std::string> purchases, chargedProducts, verified;
    KavrinCharge charge;
};

// Keeps the screen silent and records the UI sounds it asks for, so a test can count them around a
// tap. The other calls do nothing.
class CountingAudio : public IAudioService {
public:
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {}
    void PlayUiAudioData(UIAudioNames name) override { played.push_back(name); }
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override {}
    void ClearSFX() override {}
    std::vector<UIAudioNames> played;
};

// Builds the presentation of one store product. StoreID is the key that ties it to a product's id:
// the "Bag" pack made with "pack.b" supplies the title and discount of the product "pack.b".
std::shared_ptr<ItemData> Pack(const std::string& id, const std::string& name,
                               HasDiscount discount = HasDiscount::None) {
    auto item = std::make_shared<ItemData>();
    item->StoreID = id;
    item->Name = name;
    item->HasDiscount = discount;
    return item;
}

// The constructor prepares products, presentations, services and the loaded counter, but builds no
// screen. A test can therefore still change `data` or `service` before it calls Open, as the
// missing-presentation test does.
class CreditsScreenTest : public testing::LoopbackWorldTest {
protected:
    CreditsScreenTest() {
        // The store lists pack.a before pack.b while the presentations below are given the other
        // way round. Only because the two orders differ can a test see which list decides the
        // order of the cards.
        for (auto [id, price] : {std::pair{"pack.a", "1.99"}, {"pack.b", "7.99"}})
            service->products.push_back(
                std::make_shared<purchasing::Product>(FakeStore::MakeProduct(id, price, 1)));
        data->creditPacks = {Pack("pack.b", "Bag", HasDiscount::TenPercent),
                             Pack("pack.a", "Pouch")};
        // The base already ends in a slash, so a status request goes to "/api/transactions/" plus
        // the id, which is the prefix the tests route on the loopback server.
        data->walletBackendUrl = server.BaseUrl() + "/api/";
        locator().Register<IIAPService>(service);
        locator().Register<IAudioService>(audio);
        // Added before any screen exists, so an event raised during the screen's set-up is
        // counted.
        listeners.Add<FinishedLoadingEvent>([this](const FinishedLoadingEvent&) { ++loaded; });
    }

    // Builds the scene between BeginBuild and EndBuild, listens for the close request, and only
    // then runs Setup. With the listener in place first, a close raised as early as Setup would
    // still reach `closed`.
    void Open() {
        engine().BeginBuild(engine().scenes().activeScene());
        screen = BuildCreditsScene(*engine().scenes().activeScene(), data);
        engine().EndBuild();
        gorvane::testing::KeepForTest(
            screen->OnCloseSelf().Add([this](std::shared_ptr<IUIScreen>) { ++closed; }));
        screen->Setup();
        // The set-up finishes over frames. After these three the cards exist and the tests may
        // index them.
        Step(3);
    }
    // Uses at(), so a card that was not built throws and fails the test instead of reading past
    // the end.
    std::shared_ptr<SelectionHandler> Card(int index) {
        return screen->Cards().at(index)->GetComponent<SelectionHandler>();
    }
    // "title" and "price" choose their labels and any other name reads the discount label. The
    // name is wrapped in std::string because comparing two const char* would compare addresses,
    // not letters.
    std::string Text(int index, const char* child) {
        auto card = screen->Cards().at(index)->GetComponent<OfferCard>();
        return std::string(child) == "title"   ? card->_title->PlainText()
               : std::string(child) == "price" ? card->_price->PlainText()
                                               : card->_discount->PlainText();
    }
    bool BuyEnabled() { return screen->_buyButton->_button->interactable(); }

    std::shared_ptr<FakeIAPService> service = std::make_shared<FakeIAPService>();
    std::shared_ptr<CountingAudio> audio = std::make_shared<CountingAudio>();
    std::shared_ptr<CreditsScreenData> data = std::make_shared<CreditsScreenData>();
    std::shared_ptr<IAPCreditsScreen> screen;
    services::ListenerSet listeners;
    int loaded = 0;
    int closed = 0;
    log::Capture logs;
};

// Card 0 is "Pouch" although its presentation is second in creditPacks, so the cards follow the
// product list and look up their presentation by id.
TEST_F(CreditsScreenTest, OneCardPerStoreProductInTheStoresOrder) {
    Open();
    ASSERT_EQ(screen->Cards().size(), 2u);
    EXPECT_EQ(Text(0, "title"), "Pouch");
    EXPECT_EQ(Text(0, "price"), "$1.99");
    EXPECT_FALSE(screen->Cards()[0]->GetComponent<OfferCard>()->_discountFlag->activeSelf());
    EXPECT_EQ(Text(1, "title"), "Bag");
    // The label text comes from the pack's HasDiscount value: TenPercent gives "10% Extra", and
    // None on the other card leaves the flag hidden.
    EXPECT_EQ(Text(1, "discount"), "10% Extra");
    EXPECT_TRUE(screen->Cards()[1]->GetComponent<OfferCard>()->_discountFlag->activeSelf());
    EXPECT_EQ(screen->Cards()[1]->GetComponent<OfferCard>()->OfferObj.Type.Str(), "pack.b");
    EXPECT_EQ(loaded, 1);
    // Nothing is selected after opening, so there is nothing to buy until a card is tapped.
    EXPECT_FALSE(BuyEnabled());
}

TEST_F(CreditsScreenTest, AProductWithoutPresentationStopsTheList) {
    // pack.b stays in the store but loses its presentation. The list is built in store order, so
    // pack.a gets its card first and building ends at pack.b: one card, one error, no
    // finished-loading event.
    data->creditPacks = {Pack("pack.a", "Pouch")};
    Open();
    EXPECT_EQ(screen->Cards().size(), 1u);
    EXPECT_EQ(loaded, 0) << "the screen does not report itself ready";
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no presentation for the product pack.b"));
}

TEST_F(CreditsScreenTest, SelectingBuyingAndClosingOnTheValidatedPurchase) {
    Open();
    ui::PointerEventData tap;
    // Called directly, past the disabled button, to show that the method itself also refuses when
    // no card is selected.
    screen->BuySelectedOption();
    EXPECT_TRUE(service->purchases.empty()) << "nothing is selected";

    Card(0)->OnPointerClick(tap);
    EXPECT_TRUE(BuyEnabled());
    EXPECT_TRUE(Card(0)->Highlighted());
    EXPECT_EQ(audio->played.size(), 1u);
    Card(0)->OnPointerClick(tap);
    EXPECT_EQ(audio->played.size(), 1u) << "the selected card tapped again plays nothing";
    // Selection is exclusive: choosing the second card has to take the highlight off the first.
    Card(1)->OnPointerClick(tap);
    EXPECT_FALSE(Card(0)->Highlighted());
    EXPECT_TRUE(Card(1)->Highlighted());
    // The scale changes over time after a selection. Half a second is enough for the chosen card
    // to reach 1.1 and the other to be back at 1.0.
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Card(1)->gameObject()->transform().localScale.x, 1.1f);
    EXPECT_FLOAT_EQ(Card(0)->gameObject()->transform().localScale.x, 1.0f);

    // The purchase takes its name and id from the selected card. The button then stays disabled
    // until the purchase is validated, so a second click cannot order the pack twice.
    screen->_buyButton->_button->onClick.Invoke();
    EXPECT_EQ(service->purchases, std::vector<std::string>{"Bag pack.b"});
    EXPECT_FALSE(BuyEnabled());
    // The click alone must not close the screen; only the validated-purchase event below does.
    EXPECT_EQ(closed, 0);

    bus().Invoke(AfterValidatePurchaseEvent{json::Text("Bag"), nullptr});
    EXPECT_TRUE(BuyEnabled());
    EXPECT_EQ(closed, 1);

    // No frame runs between this call and the checks, so the scale has to be reset directly,
    // unlike the gradual change when another card is tapped.
    screen->_selectionManager->DeselectAll();
    EXPECT_FLOAT_EQ(Card(1)->gameObject()->transform().localScale.x, 1.0f) << "at once";
    EXPECT_FALSE(screen->_selectionManager->SelectedCard());
}

TEST_F(CreditsScreenTest, OnlyHttpsPaymentPagesOpenOrHttpOnTheLoopbackAddress) {
    struct Case {
        const char* url;
        bool opened;
    };
    for (const Case& c :
         {Case{"https://pay.example/c/1", true}, Case{"HTTPS://pay.example/c/1", true},
          Case{"http://127.0.0.1:8080/pay", true}, Case{"http://localhost/pay", true},
          Case{"http://pay.example/c/1", false}, Case{"http://127.0.0.1.evil.example/pay", false},
          Case{"http://localhost:80@evil.example/pay", false},
          Case{"http://127.0.0.1/pay?next=a@b", true}, Case{"javascript:alert(1)", false},
          Case{"file:///etc/passwd", false}, Case{"https://", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IAPCreditsScreen::IsPaymentAddress(c.url), c.opened);
    }
    // The id must stay one path segment, so its reserved characters are escaped: "/" becomes %2F,
    // the space %20, "?" %3F, "=" %3D and "#" %23. Unescaped, the slash would add a segment and
    // the "?" would start a query.
    EXPECT_EQ(IAPCreditsScreen::PaymentStatusUrl("https://api.example/", "ch/1 2?x=#"),
              "https://api.example/transactions/ch%2F1%202%3Fx%3D%23");

    Open();
    // An http page on a host that is not loopback, so the same rule is now checked through the
    // whole charge path.
    service->charge = {json::Text("http://pay.example/charge"), json::Text("c1")};
    screen->handleKavrinCreateCharge("pack.a");
    Step(3);
    // The charge is still requested, because the page's address is known only from its answer. The
    // refusal comes after that.
    EXPECT_EQ(service->chargedProducts, std::vector<std::string>{"pack.a"});
    EXPECT_TRUE(engine().application().openedUrls.empty());
    EXPECT_EQ(server.RequestCount(), 0u) << "no poll for a page that was not opened";
}

TEST_F(CreditsScreenTest, ThePaymentStatusIsPolledUntilItSucceeds) {
    std::vector<std::string> answers = {"PENDING", "PENDING", "SUCCESS"};
    std::mutex mutex;
    std::vector<std::string> targets;
    // The handler and the test body both use `targets`, so each takes the mutex around it.
    server.Route("/api/transactions/", [&](const http::LoopbackRequest& request,
                                           http::LoopbackResponse& response) {
        std::lock_guard lock(mutex);
        // The size is read before the push, so it equals the number of earlier requests: the first
        // and second get PENDING, the third SUCCESS. The min keeps any further request on the last
        // answer instead of letting at() throw.
        const std::string status = answers.at(std::min(targets.size(), answers.size() - 1));
        targets.push_back(request.target);
        response = http::LoopbackResponse::Text(200, R"({"data":{"status":")" + status + "\"}}",
                                                "application/json");
    });
    Open();
    // The page is on the loopback server, so its http address is accepted. The id holds a slash
    // and a space to show the escaping in a real request.
    service->charge = {json::Text(server.BaseUrl() + "/pay?token=secret"), json::Text("ch/7 8")};
    screen->handleKavrinCreateCharge("pack.a");
    // The answer arrives over a socket in real time, so advancing game time alone would not bring
    // it.
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("Status: PENDING"); }));
    EXPECT_EQ(engine().application().openedUrls,
              std::vector<std::string>{server.BaseUrl() + "/pay?token=secret"});
    EXPECT_EQ(logs.Text().find("token=secret"), std::string::npos) << "no query in the log";

    // The next request waits 5 seconds of game time.
    StepSeconds(4.5);
    // 4.5 seconds is short of the wait, so only the first request has been made. The next 0.6
    // brings the total to 5.1 and releases the second.
    EXPECT_EQ(server.RequestCount(), 1u);
    StepSeconds(0.6);
    ASSERT_TRUE(RunRealUntil([&] { return server.RequestCount() == 2u; }));
    // Each try also advances 30 frames, so the game-time wait before the third request runs down
    // while its answer travels in real time.
    ASSERT_TRUE(RunRealUntil([&] {
        Step(30);
        return !service->verified.empty();
    }));
    EXPECT_EQ(server.RequestCount(), 3u);
    // Verification gets the plain id, and only once, after SUCCESS; the two PENDING answers must
    // not trigger it.
    EXPECT_EQ(service->verified, std::vector<std::string>{"ch/7 8"});
    {
        std::lock_guard lock(mutex);
        for (const auto& target : targets)
            EXPECT_EQ(target, "/api/transactions/ch%2F7%208");
    }
    EXPECT_TRUE(logs.Contains("Status: SUCCESS"));
    // Longer than the 5 second wait, so a poll that was still running would have sent a fourth
    // request.
    StepSeconds(6);
    EXPECT_EQ(server.RequestCount(), 3u) << "the poll ended";
}

TEST_F(CreditsScreenTest, ThePollStopsAtAFailureAnUnreadableAnswerOrTheScreensEnd) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* logged;
    };
    // Each row is an answer that must end the poll, with the log text that proves it was handled.
    // The second row is valid JSON and says SUCCESS, but outside "data", so it must not count as a
    // payment.
    const Case cases[] = {
        {"http error", 500, "oops", "Error: "},
        {"no data", 200, R"({"status":"SUCCESS"})", "Invalid response format."},
        {"not json", 200, "not json", "the payment status does not read"},
        {"failure", 200, R"({"data":{"status":"FAILURE"}})", "Payment Failed"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        // The server's count runs on across the rows, so each one is measured from where it
        // started.
        const std::size_t before = server.RequestCount();
        // The route is set again for each row under the same prefix. The lambda refers to an
        // element of `cases`, which outlives the loop, so a late request would still find its row.
        server.Route("/api/transactions/",
                     [&c](const http::LoopbackRequest&, http::LoopbackResponse& response) {
                         response = http::LoopbackResponse::Text(c.status, c.body);
                     });
        service->charge = {json::Text(server.BaseUrl() + "/pay"), json::Text("c")};
        screen->handleKavrinCreateCharge("pack.a");
        ASSERT_TRUE(RunRealUntil([&] { return logs.Contains(c.logged); }));
        // More than two poll waits, enough for a retry to show up as an extra request.
        StepSeconds(11);
        EXPECT_EQ(server.RequestCount(), before + 1);
        EXPECT_TRUE(service->verified.empty());
    }

    // A poll still waiting when the screen goes sends nothing more.
    server.Route(
        "/api/transactions/", [](const http::LoopbackRequest&, http::LoopbackResponse& response) {
            response = http::LoopbackResponse::Text(200, R"({"data":{"status":"PENDING"}})");
        });
    logs.Clear();
    const std::size_t before = server.RequestCount();
    screen->handleKavrinCreateCharge("pack.a");
    ASSERT_TRUE(RunRealUntil([&] { return logs.Contains("Status: PENDING"); }));
    // Destroyed after a PENDING answer, so the poll is inside its wait at that moment. The 11
    // seconds that follow would cover two more requests if the wait outlived the screen.
    engine::GameObject::Destroy(screen->gameObjectPtr());
    Step(2);
    StepSeconds(11);
    EXPECT_EQ(server.RequestCount(), before + 1);
}

}  // namespace
}  // namespace gorvane
