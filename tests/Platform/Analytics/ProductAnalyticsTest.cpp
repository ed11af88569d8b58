/*
 * Checks the analytics service twice, once as the local implementation that appends JSON lines to
 * a file and once as the in-memory fake. The file tests send events through the service, read the
 * file back and compare line by line, so both the count and the order of lines matter. Consent is
 * the gate in both: an event counts only between StartDataCollection and StopDataCollection, and
 * the start itself is recorded first. The last test covers the conversion of decimal prices to
 * whole minor units, which needs no consent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Analytics/ProductAnalytics.h"
#include "Platform/Device/Device.h"
#include "Platform/Device/UserData.h"
#include "testing/Analytics/FakeProductAnalytics.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Platform/Analytics/EventFileSupport.h"

namespace gorvane::analytics {
namespace {

using testing::Json;
using testing::ReadJsonLines;
using testing::ReadText;

// The loading time is 1.5 because that value is exact in float and in double. It can widen on the
// way to JSON and still compare equal to 1.5, which a value such as 0.1f would not.
CustomEvent ScreenStarted(std::string user) {
    CustomEvent event("screenStarted");
    event.SetString("authenticateUserId", user);
    event.SetString("screenName", "home");
    event.SetFloat("loadingTimeSpend", 1.5f);
    return event;
}

// Fills each field that the transaction line test reads back. The receipt is a distinctive text so
// that a search of the whole file can't match it by chance.
TransactionEvent Purchase() {
    TransactionEvent event;
    event.productId = "com.example.200credits";
    event.storeItemId = "gp.200credits";
    event.transactionId = "T-1";
    event.transactionName = "IAP - 200 Credits";
    event.transactionType = TransactionType::Purchase;
    event.transactionReceipt = "RECEIPT-DATA-xyz";
    event.transactionServer = TransactionServer::Google;
    // The amount is already in minor units, so 499 stands for 4.99 USD and is expected in the file
    // as a whole number of type long.
    event.realCurrencySpent = RealCurrency{"USD", 499};
    event.itemsReceived.push_back({"200 Credits", "IAP", 1});
    return event;
}

class LocalProductAnalyticsTest : public ::testing::Test {
protected:
    prefs::TemporaryUserData userData;
    std::filesystem::path File() const { return userData.Folder() / kAnalyticsEventsFile; }
};

TEST_F(LocalProductAnalyticsTest, WritesNothingUntilDataCollectionStartsAndAfterItStops) {
    auto analytics = LocalProductAnalytics::CreateLocal();
    // Nothing sent before consent is held back for later. If it were queued, "early" would turn up
    // in the file after the start below and break the count of three lines.
    analytics->RecordEvent(ScreenStarted("early"));
    analytics->Transaction(Purchase());
    analytics->StopDataCollection();
    analytics->Flush();
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(analytics->IsDataCollectionStarted());

    analytics->StartDataCollection();
    // Starting twice must not record consent twice. The three expected lines are one start, the
    // "u1" event and one stop, so a repeated consent line would make four.
    analytics->StartDataCollection();
    analytics->RecordEvent(ScreenStarted("u1"));
    analytics->StopDataCollection();
    analytics->RecordEvent(ScreenStarted("late"));

    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "consent");
    EXPECT_EQ(lines[0]["name"], "dataCollectionStarted");
    EXPECT_EQ(lines[1]["kind"], "custom");
    EXPECT_EQ(lines[1]["name"], "screenStarted");
    EXPECT_EQ(lines[1]["parameters"]["authenticateUserId"]["value"], "u1");
    EXPECT_EQ(lines[1]["parameters"]["loadingTimeSpend"]["type"], "float");
    EXPECT_EQ(lines[1]["parameters"]["loadingTimeSpend"]["value"], 1.5);
    EXPECT_EQ(lines[2]["name"], "dataCollectionStopped");
}

TEST_F(LocalProductAnalyticsTest, TransactionLineKeepsTheFieldsButNeverTheReceipt) {
    auto analytics = LocalProductAnalytics::CreateLocal(userData.Folder());
    analytics->StartDataCollection();
    analytics->Transaction(Purchase());

    // The raw text is searched instead of the parsed fields, so the receipt would be found under
    // any key, in the items or in a malformed line.
    EXPECT_EQ(ReadText(File()).find("RECEIPT-DATA-xyz"), std::string::npos);
    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 2u);
    const Json& line = lines[1];
    EXPECT_EQ(line["kind"], "transaction");
    const Json& p = line["parameters"];
    EXPECT_EQ(p["productID"]["value"], "com.example.200credits");
    EXPECT_EQ(p["storeItemID"]["value"], "gp.200credits");
    EXPECT_EQ(p["transactionID"]["value"], "T-1");
    EXPECT_EQ(p["transactionName"]["value"], "IAP - 200 Credits");
    EXPECT_EQ(p["transactionType"]["value"], "PURCHASE");
    EXPECT_EQ(p["transactionServer"]["value"], "GOOGLE");
    // The receipt keeps its key but carries a redacted flag, so a reader can tell that one was
    // supplied without seeing its content.
    EXPECT_EQ(p["transactionReceipt"]["redacted"], true);
    EXPECT_EQ(p["realCurrencyType"]["value"], "USD");
    EXPECT_EQ(p["realCurrencyAmount"]["type"], "long");
    EXPECT_EQ(p["realCurrencyAmount"]["value"], 499);
    ASSERT_EQ(line["items"].size(), 1u);
    EXPECT_EQ(line["items"][0]["itemName"]["value"], "200 Credits");
    EXPECT_EQ(line["items"][0]["itemType"]["value"], "IAP");
    EXPECT_EQ(line["items"][0]["itemAmount"]["value"], 1);
}

TEST_F(LocalProductAnalyticsTest, UserIdIsTheDeviceIdAndAnEventWithoutNameIsDropped) {
    auto analytics = LocalProductAnalytics::CreateLocal();
    EXPECT_EQ(analytics->UserId(), device::DeviceUniqueIdentifier());
    analytics->StartDataCollection();
    analytics->RecordEvent(CustomEvent(""));
    // The one line left is the consent record written by the start.
    EXPECT_EQ(ReadJsonLines(File()).size(), 1u);
}

TEST(FakeProductAnalytics, KeepsEventsInOrderWithTheirValues) {
    FakeProductAnalytics analytics;
    analytics.RecordEvent(ScreenStarted("dropped"));
    analytics.StartDataCollection();
    analytics.RecordEvent(ScreenStarted("u1"));
    analytics.Transaction(Purchase());
    CustomEvent ended("screenEnded");
    // A parameter set to nullopt must stay in the event as a key without a value, which differs
    // from a key that was never set.
    ended.SetString("authenticateUserId", std::nullopt);
    analytics.RecordEvent(ended);
    analytics.Flush();

    std::vector<std::string> names;
    for (const EventLine& line : analytics.Events())
        names.push_back(line.kind + ":" + line.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"consent:dataCollectionStarted", "custom:screenStarted",
                                        "transaction:transaction", "custom:screenEnded"}));
    ASSERT_EQ(analytics.Transactions().size(), 1u);
    // Unlike the file, the fake keeps the transaction as it was passed, receipt included, so tests
    // can inspect it.
    EXPECT_EQ(analytics.Transactions()[0].transactionReceipt, "RECEIPT-DATA-xyz");
    const std::vector<EventLine> custom = analytics.EventsOfKind("custom");
    // Two levels are checked here: the pointer is null when the key is absent or holds another
    // type, while the optional it points to is empty when the key was set to no value.
    const auto* user = custom[1].parameters.GetIf<std::optional<std::string>>("authenticateUserId");
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->has_value());
    EXPECT_EQ(analytics.FlushCount(), 1);
    EXPECT_EQ(analytics.UserId(), "fake-analytics-user");
}

TEST(FakeProductAnalytics, ARefusedConsentCheckThrowsAndCollectsNothing) {
    FakeProductAnalytics analytics;
    analytics.RefuseDataCollection("consent check failed");
    // The inner catch checks the message and then rethrows. Without the rethrow, EXPECT_THROW
    // would see a statement that ends normally and fail.
    EXPECT_THROW(
        {
            try {
                analytics.StartDataCollection();
            } catch (const ConsentCheckException& error) {
                EXPECT_STREQ(error.what(), "consent check failed");
                throw;
            }
        },
        ConsentCheckException);
    EXPECT_FALSE(analytics.IsDataCollectionStarted());
    analytics.RecordEvent(ScreenStarted("u1"));
    EXPECT_TRUE(analytics.Events().empty());
    // The refused start is counted as a call too, although collection never began.
    EXPECT_EQ(analytics.StartDataCollectionCalls(), 1);

    analytics.RefuseDataCollection("");
    analytics.StartDataCollection();
    EXPECT_TRUE(analytics.IsDataCollectionStarted());
}

TEST(CurrencyMinorUnits, ConvertsByTheCurrencysExponent) {
    struct Case {
        const char* code;
        double amount;
        std::int64_t expected;
    };
    // The scale is ten to the power of the currency's decimals: none for JPY, three for KWD (1.234
    // gives 1234), four for CLF. A code that isn't known, such as XYZ, uses two, and case is
    // ignored. The product must be rounded, since 19.99 * 100 lands just below 1999 in binary and
    // truncation would give 1998.
    const std::vector<Case> cases = {
        {"USD", 4.99, 499},
        {"usd", 1.5, 150},
        {"EUR", 0.0, 0},
        {"JPY", 500.0, 500},
        {"KRW", 1200.4, 1200},
        {"KWD", 1.234, 1234},
        {"CLF", 1.2345, 12345},
        {"", 2.5, 250},
        {"XYZ", 19.99, 1999},
        {"USD", -4.99, -499},
        {"USD", 1e16, 1000000000000000000LL},
    };
    FakeProductAnalytics analytics;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.amount));
        EXPECT_EQ(analytics.ConvertToMinorCurrencyUnits(c.code, c.amount), c.expected);
    }
    EXPECT_THROW(ConvertToMinorCurrencyUnits("USD", std::nan("")), std::invalid_argument);
    // At two decimals 1e17 becomes 1e19, past the largest 64-bit signed value of about 9.22e18.
    // The 1e16 case above becomes 1e18 and still fits.
    EXPECT_THROW(ConvertToMinorCurrencyUnits("USD", 1e17), std::invalid_argument);
    EXPECT_THROW(ConvertToMinorCurrencyUnits("USD", -std::numeric_limits<double>::infinity()),
                 std::invalid_argument);
}

}  // namespace
}  // namespace gorvane::analytics
