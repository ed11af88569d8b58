/*
 * Calls the product analytics sink and the attribution sink directly, without the analytics
 * system, and compares what each hands to its service. A table pairs one call with the event
 * expected from each sink, so differences in names, types and order can be read side by side. The
 * remaining tests cover secret receipts, products without a payout, a missing user id, and the
 * wheel ticket purchase that only one sink passes on. The last test resets a reusable event object
 * without using either sink.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Backend/Systems/Analytics/AnalyticsSinks.h"
#include "Backend/Systems/Analytics/CloudAnalyticsEvents.h"
#include "testing/Analytics/FakeAttribution.h"
#include "testing/Analytics/FakeProductAnalytics.h"
#include "tests/Backend/Analytics/AnalyticsTestSupport.h"

namespace gorvane {
namespace {

using testing::Describe;
using testing::MakeProduct;
using Strings = std::vector<std::string>;

// Both services are started in the constructor, so a test can record at once; attribution is given
// its key and id before it is started.
class SinksTest : public ::testing::Test {
protected:
    SinksTest() {
        product->StartDataCollection();
        attribution->Init("dev-key", "id123", {});
        attribution->Start();
    }

    std::shared_ptr<analytics::FakeProductAnalytics> product =
        std::make_shared<analytics::FakeProductAnalytics>();
    std::shared_ptr<analytics::FakeAttribution> attribution =
        std::make_shared<analytics::FakeAttribution>();
    // Each sink is made from the service declared above it. Members are initialised in declaration
    // order, so moving a sink above its service would hand it an empty pointer. These initialisers
    // also run before the constructor body, so the sinks exist before the services are started.
    std::shared_ptr<IAnalyticsEvent> cloudSink = MakeCloudAnalyticsSink(product);
    std::shared_ptr<IAnalyticsEvent> attributionSinkOwner =
        MakeAttributionAnalyticsSink(attribution);
    // The references let the tests call both sinks through the same interface; they stay valid
    // because the owners above live as long as the fixture.
    IAnalyticsEvent& cloud = *cloudSink;
    IAnalyticsEvent& attributionSink = *attributionSinkOwner;
};

// One row of the table: a call, and the event it has to produce in each sink.
struct Report {
    const char* what;
    // Takes the sink as an argument so that the same call, with the same values, runs against
    // both.
    std::function<void(IAnalyticsEvent&)> record;
    const char* cloudName;
    Strings cloudParameters;
    const char* attributionName;  // null: the attribution sink sends nothing
    Strings attributionParameters;
};

TEST_F(SinksTest, EachReportBecomesOneEventWithTheFixedNamesTypesAndOrder) {
    // The purchase row captures this product by reference, so it has to live until the loop below
    // is done. Its price of 4.99 is expected as the integer 499 in product analytics and as the
    // text "4.99" in attribution; its payout of 200.9 becomes 200 in the first and "200.9" in the
    // second.
    const auto purchase = MakeProduct();
    const std::vector<Report> reports{
        {"login",
         [](IAnalyticsEvent& s) { s.RecordAuthenticationUser("u1", "Prod"); },
         "authenticationUser",
         {"authenticateUserId:string=u1", "hostName:string=Prod"},
         "login",
         {"customer_user_id:string=u1", "authenticate_user_id:string=u1", "host_name:string=Prod"}},
        {"mission started",
         [](IAnalyticsEvent& s) { s.RecordMissionStarted("u1", "Win 3", "started"); },
         "mission_started",
         {"authenticateUserId:string=u1", "missionName:string=Win 3",
          "missionStatus:string=started"},
         nullptr,
         {}},
        {"mission ended",
         [](IAnalyticsEvent& s) {
             // The two sinks treat the same values differently: product analytics keeps false, 50
             // and 1000 typed, while attribution sends everything as text, with the flag written
             // "False" with a capital.
             s.RecordMissionEnded("u1", "Win 3", "m1", "hard", false, 50, 1000, 600, "battle");
         },
         "missionEnded",
         {"authenticateUserId:string=u1", "missionName:string=Win 3", "missionId:string=m1",
          "missionDifficultLevel:string=hard", "missionCompleted:bool=false",
          "missionReward:int=50", "missionStartTime:int=1000", "timeSpend:float=600",
          "missionType:string=battle"},
         "mission_ended",
         {"customer_user_id:string=u1", "authenticate_user_id:string=u1",
          "mission_name:string=Win 3", "mission_id:string=m1",
          "mission_difficult_level:string=hard", "mission_completed:string=False",
          "mission_reward:string=50", "mission_start_time:string=1000", "time_spend:string=600",
          "mission_type:string=battle"}},
        {"screen started",
         [](IAnalyticsEvent& s) { s.RecordScreenStarted("u1", "home", 1.5f); },
         "screenStarted",
         {"authenticateUserId:string=u1", "screenName:string=home", "loadingTimeSpend:float=1.5"},
         "screen_started",
         {"customer_user_id:string=u1", "authenticate_user_id:string=u1", "screen_name:string=home",
          "loading_time_spend:string=1.5"}},
        {"screen ended",
         [](IAnalyticsEvent& s) {
             // The order differs as well as the names: attribution puts the detail before the time
             // spent, product analytics puts it after.
             s.RecordScreenEnded("u1", "store", "click_button", 2.25f, "Back");
         },
         "screenEnded",
         {"authenticateUserId:string=u1", "screenName:string=store",
          "reasonAction:string=click_button", "timeSpend:float=2.25", "detailAction:string=Back"},
         "screen_ended",
         {"customer_user_id:string=u1", "authenticate_user_id:string=u1",
          "screen_name:string=store", "reason_action:string=click_button",
          "detail_action:string=Back", "time_spend:string=2.25"}},
        {"purchase",
         [&](IAnalyticsEvent& s) { s.RecordIapTransaction("u1", "200 Credits", *purchase); },
         "transactionEnded",
         {"authenticateUserId:string=u1", "realCurrencyType:string=USD",
          "realCurrencyAmount:long=499", "itemName:string=200 Credits", "itemType:string=Currency",
          "itemAmount:long=200", "productID:string=com.brinewick.gorvane.200credits",
          "storeItemID:string=gorvane_200credits", "transactionID:string=GPA.1234-5678",
          "transactionName:string=IAP - 200 Credits", "transactionType:string=PURCHASE",
          "transactionReceipt:string=RECEIPT-SECRET-0001", "transactionServer:string=GOOGLE"},
         "purchase",
         {"authenticate_user_id:string=u1", "currency:string=USD",
          "content_id:string=com.brinewick.gorvane.200credits",
          "product_id:string=com.brinewick.gorvane.200credits", "revenue:string=4.99",
          "quantity:string=200.9", "content_type:string=Currency",
          "receipt_id:string=RECEIPT-SECRET-0001", "transaction_name:string=IAP - 200 Credits",
          "transaction_id:string=GPA.1234-5678", "store_item_id:string=gorvane_200credits",
          "item_name:string=200 Credits", "item_type:string=Currency"}},
    };
    for (const Report& report : reports) {
        // Adds the row's name to a failure message; without it a failing row could not be told
        // from the others.
        SCOPED_TRACE(report.what);
        // The fakes keep the events of earlier rows, so each row is judged by how much the lists
        // grow and by their last entry.
        const std::size_t cloudBefore = product->EventsOfKind("custom").size();
        const std::size_t attributionBefore = attribution->SentEvents().size();
        report.record(cloud);
        report.record(attributionSink);

        const auto custom = product->EventsOfKind("custom");
        // This has to be an assertion that stops the test: the next lines read the last entry,
        // which on an empty list would be undefined.
        ASSERT_EQ(custom.size(), cloudBefore + 1);
        EXPECT_EQ(custom.back().name, report.cloudName);
        EXPECT_EQ(Describe(custom.back().parameters), report.cloudParameters);

        const auto sent = attribution->SentEvents();
        // For such a row silence is the expected result: the count must not change, and the
        // remaining checks are skipped because the last entry belongs to an earlier row.
        if (!report.attributionName) {
            EXPECT_EQ(sent.size(), attributionBefore);
            continue;
        }
        ASSERT_EQ(sent.size(), attributionBefore + 1);
        EXPECT_EQ(sent.back().name, report.attributionName);
        EXPECT_EQ(Describe(sent.back().parameters), report.attributionParameters);
    }
}

TEST_F(SinksTest, ReceiptsAreHandedOverAsSecrets) {
    const auto purchase = MakeProduct();
    cloud.RecordIapTransaction("u1", "200 Credits", *purchase);
    attributionSink.RecordIapTransaction("u1", "200 Credits", *purchase);
    // The event lists are kept in locals because the pointers found below refer to entries inside
    // them; searching a temporary would leave the pointers dangling.
    const auto custom = product->EventsOfKind("custom");
    const auto sent = attribution->SentEvents();
    const auto* cloudReceipt = custom.back().parameters.Find("transactionReceipt");
    const auto* attributionReceipt = sent.back().parameters.Find("receipt_id");
    // Both pointers are checked before use, so a renamed parameter fails the test instead of
    // crashing it.
    ASSERT_TRUE(cloudReceipt && attributionReceipt);
    // The flag travels with the parameter, while the value itself is still the full receipt, as
    // the purchase row above shows.
    EXPECT_TRUE(cloudReceipt->secret);
    EXPECT_TRUE(attributionReceipt->secret);
}

// Without a payout there is no item type or amount to copy, so both sinks fall back to the type
// "IAP" and a count of one.
TEST_F(SinksTest, AProductWithoutPayoutCountsOneIapItem) {
    const auto purchase = MakeProduct(false);
    cloud.RecordIapTransaction("u1", "X", *purchase);
    attributionSink.RecordIapTransaction("u1", "X", *purchase);

    const auto custom = product->EventsOfKind("custom");
    const auto& cloudParameters = custom.back().parameters;
    EXPECT_EQ(*cloudParameters.GetIf<std::optional<std::string>>("itemType"), "IAP");
    // Reading the value by type checks that too: the amount is a 64-bit integer here, while
    // attribution's quantity below is the text "1".
    EXPECT_EQ(*cloudParameters.GetIf<std::int64_t>("itemAmount"), 1);
    EXPECT_EQ(*cloudParameters.GetIf<std::optional<std::string>>("transactionName"), "IAP - X");

    const auto sentEvents = attribution->SentEvents();
    const auto& sent = sentEvents.back().parameters;
    EXPECT_EQ(*sent.GetIf<std::optional<std::string>>("content_type"), "IAP");
    EXPECT_EQ(*sent.GetIf<std::optional<std::string>>("item_type"), "IAP");
    EXPECT_EQ(*sent.GetIf<std::optional<std::string>>("quantity"), "1");
    EXPECT_EQ(*sent.GetIf<std::optional<std::string>>("transaction_name"), "IAP - X");
    // The purchase is the exception among the attribution events: the others start with
    // customer_user_id, this one has authenticate_user_id alone.
    EXPECT_EQ(sent.Find("customer_user_id"), nullptr);
}

// A missing user id must not drop the report or the parameter: the name is still sent, without a
// value, and Describe shows that as "null".
TEST_F(SinksTest, AReportBeforeTheFirstLoginCarriesUserIdsWithoutAValue) {
    cloud.RecordScreenStarted(std::nullopt, "authentication", 0.5f);
    attributionSink.RecordScreenStarted(std::nullopt, "authentication", 0.5f);
    EXPECT_EQ(Describe(product->EventsOfKind("custom").back().parameters)[0],
              "authenticateUserId:string=null");
    const Strings sent = Describe(attribution->SentEvents().back().parameters);
    // Attribution carries the user id under two names, in the first two places, so both have to be
    // without a value.
    EXPECT_EQ(sent[0], "customer_user_id:string=null");
    EXPECT_EQ(sent[1], "authenticate_user_id:string=null");
}

TEST_F(SinksTest, TheWheelTicketPurchaseIsTheServicesStandardTransactionOnlyInProductAnalytics) {
    const auto purchase = MakeProduct();
    cloud.RecordBuyWheelTicketTransaction("Tickets", *purchase);
    attributionSink.RecordBuyWheelTicketTransaction("Tickets", *purchase);

    // The purchase is read from the list of standard transactions, not from the custom events the
    // other reports use.
    ASSERT_EQ(product->Transactions().size(), 1u);
    const analytics::TransactionEvent& t = product->Transactions().front();
    EXPECT_EQ(t.productId, "com.brinewick.gorvane.200credits");
    EXPECT_EQ(t.storeItemId, "gorvane_200credits");
    EXPECT_EQ(t.transactionId, "GPA.1234-5678");
    EXPECT_EQ(t.transactionName, "IAP - Tickets");
    EXPECT_EQ(t.transactionType, analytics::TransactionType::Purchase);
    EXPECT_EQ(t.transactionServer, analytics::TransactionServer::Google);
    // The amount spent is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(t.realCurrencySpent);
    EXPECT_EQ(t.realCurrencySpent->realCurrencyType, "USD");
    // As in the custom purchase event, 4.99 is passed as 499 in the currency's smallest unit.
    EXPECT_EQ(t.realCurrencySpent->realCurrencyAmount, 499);
    ASSERT_EQ(t.itemsReceived.size(), 1u);
    EXPECT_EQ(t.itemsReceived[0].itemName, "Tickets");
    // The attribution sink accepts the call but sends nothing, so the caller can treat both sinks
    // alike.
    EXPECT_TRUE(attribution->SentEvents().empty());
}

TEST(ScreenStartedEventTest, ResetLeavesTheScreenAndUserWithoutValueAndNoLoadingTime) {
    ScreenStartedCloudAnalyticsEvent event;
    event.SetAuthenticateUserId("u1");
    event.SetScreenName("home");
    event.SetLoadingTimeSpend(3);
    // All three values are set beforehand, so the result shows that Reset clears them and not that
    // they were never filled.
    event.Reset();
    // The texts go back to having no value, while the loading time, being a plain number, goes
    // from 3 to 0. The parameters themselves remain in the event.
    EXPECT_EQ(Describe(event.Parameters()),
              (Strings{"screenName:string=null", "authenticateUserId:string=null",
                       "loadingTimeSpend:float=0"}));
}

}  // namespace
}  // namespace gorvane
