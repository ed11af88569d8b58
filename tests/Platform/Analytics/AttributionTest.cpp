/*
 * Follows an attribution service from Init through Start to SendEvent and checks what is recorded,
 * and when the answers come back. Some tests use the local implementation and read the event file
 * it writes to a temporary folder; the others use a fake that keeps its lines in memory. Events
 * count only after a Start that followed an Init with a developer key, and consent can still hold
 * them back. Answers and conversion data wait for the next frame, so those tests call Step before
 * they look.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Analytics/Attribution.h"
#include "testing/Analytics/FakeAttribution.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Platform/Analytics/EventFileSupport.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::analytics {
namespace {

using testing::Json;
using testing::ReadJsonLines;
using testing::ReadText;

// Distinctive enough to be searched for as plain text in the event file and the log.
constexpr const char* kDevKey = "DEV-KEY-do-not-log";

// Turns each callback into a short tag in a single list, so that the kind, number and order of
// calls are compared at once. Success data without a status gives a bare "success:".
class RecordingListener : public IConversionDataListener {
public:
    void OnConversionDataSuccess(const std::map<std::string, std::string>& data) override {
        calls.push_back("success:" + (data.count("status") ? data.at("status") : std::string()));
    }
    void OnConversionDataFail(const std::string& error) override { calls.push_back("fail"); }
    void OnAppOpenAttribution(const std::map<std::string, std::string>&) override {
        calls.push_back("open");
    }
    void OnAppOpenAttributionFailure(const std::string&) override { calls.push_back("openFail"); }
    std::vector<std::string> calls;
};

EventParameters Login(std::string user) {
    EventParameters parameters;
    parameters.SetString(std::string(AttributionParameterNames::CustomerUserId), user)
        .SetString("authenticate_user_id", user)
        .SetString("host_name", "Prod");
    return parameters;
}

// Numbers such as the revenue and quantity are passed as strings too, so they are read back as
// "4.99" and not as a number. The receipt text is distinctive so that a search can tell whether it
// leaked into a file.
EventParameters PurchaseParameters() {
    EventParameters parameters;
    parameters.SetString("authenticate_user_id", "u1")
        .SetString(std::string(AttributionParameterNames::Currency), "USD")
        .SetString(std::string(AttributionParameterNames::ContentId), "com.example.200credits")
        .SetString(std::string(AttributionParameterNames::Revenue), "4.99")
        .SetString(std::string(AttributionParameterNames::Quantity), "1")
        .SetString(std::string(AttributionParameterNames::ContentType), "IAP")
        .SetString(std::string(AttributionParameterNames::ReceiptId), "RECEIPT-DATA-xyz");
    return parameters;
}

class AttributionTest : public gorvane::testing::WorldTest {
protected:
    prefs::TemporaryUserData userData;
    std::filesystem::path File() const { return userData.Folder() / kAttributionEventsFile; }
};

TEST_F(AttributionTest, SendsNothingBeforeStartAndNotWithoutADeveloperKey) {
    auto attribution = LocalAttribution::CreateLocal();
    // Sent before Init, this event is neither written nor kept for later: at the end of the test
    // there is still no file. The Start after it has no settings to work with and leaves the
    // service stopped.
    attribution->SendEvent(AttributionEventNames::Login, Login("u1"));
    attribution->Start();
    EXPECT_FALSE(attribution->IsStarted());

    // With an empty key Start has no effect, and the event that follows is dropped as well; the
    // warning in the log is the only trace.
    attribution->Init("", "app-1", {});
    attribution->Start();
    attribution->SendEvent(AttributionEventNames::Login, Login("u1"));
    // A frame passes first, so that work put off until then would show in the checks.
    Step();
    EXPECT_FALSE(attribution->IsStarted());
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "developer key"));
}

TEST_F(AttributionTest, StartRecordsTheSettingsButNeverTheDeveloperKey) {
    auto listener = std::make_shared<RecordingListener>();
    auto attribution = LocalAttribution::CreateLocal();
    attribution->SetDebugMode(false);
    attribution->Init(kDevKey, "app-1", listener);
    attribution->EnableTcfDataCollection(true);
    attribution->SetConsent(AttributionConsent::ForGdprUser(true, true));
    attribution->Start();
    // The second Start adds nothing: the three lines expected below are one start and two events.
    attribution->Start();
    attribution->SendEvent(AttributionEventNames::Login, Login("u1"));
    attribution->SendEvent(AttributionEventNames::Purchase, PurchaseParameters());

    // Searched as raw text before it is parsed, so that a secret is found wherever it stands and
    // not just in the fields looked at below.
    const std::string text = ReadText(File());
    EXPECT_EQ(text.find(kDevKey), std::string::npos);
    EXPECT_EQ(text.find("RECEIPT-DATA-xyz"), std::string::npos);
    EXPECT_FALSE(logs.Contains(kDevKey));

    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "state");
    EXPECT_EQ(lines[0]["name"], "started");
    // Each parameter is an object of its own, hence the extra step to "value". The conversionData
    // flag is true because a listener was given to Init.
    const Json& settings = lines[0]["parameters"];
    EXPECT_EQ(settings["appId"]["value"], "app-1");
    EXPECT_EQ(settings["conversionData"]["value"], true);
    EXPECT_EQ(settings["tcfDataCollection"]["value"], true);
    EXPECT_EQ(settings["isGdprUser"]["value"], true);
    EXPECT_EQ(settings["hasConsentForDataUsage"]["value"], true);
    EXPECT_EQ(settings["hasConsentForAdsPersonalization"]["value"], true);

    EXPECT_EQ(lines[1]["kind"], "event");
    EXPECT_EQ(lines[1]["name"], "login");
    EXPECT_EQ(lines[1]["parameters"]["customer_user_id"]["value"], "u1");
    EXPECT_EQ(lines[1]["parameters"]["host_name"]["value"], "Prod");
    EXPECT_EQ(lines[2]["name"], "purchase");
    EXPECT_EQ(lines[2]["parameters"]["revenue"]["value"], "4.99");
    // The name of the parameter is enough to have it redacted, as it was set like any other
    // string.
    EXPECT_EQ(lines[2]["parameters"]["receipt_id"]["redacted"], true);
}

TEST_F(AttributionTest, ConsentDecidesWhetherEventsAreSent) {
    struct Case {
        const char* label;
        std::optional<AttributionConsent> consent;
        bool sent;
    };
    // Only the first consent, for data usage, decides: a GDPR user who refuses just ads
    // personalization still has events sent, while one who refuses just data usage has none. A
    // service that was told nothing about consent sends as well.
    const std::vector<Case> cases = {
        {"no consent given (not a GDPR user)", std::nullopt, true},
        {"non-GDPR user", AttributionConsent::ForNonGdprUser(), true},
        {"GDPR user consenting", AttributionConsent::ForGdprUser(true, false), true},
        {"GDPR user refusing data usage", AttributionConsent::ForGdprUser(false, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new fake for each case, as consent and recorded events would otherwise carry over.
        FakeAttribution attribution;
        attribution.Init(kDevKey, "app-1", {});
        if (c.consent)
            attribution.SetConsent(*c.consent);
        attribution.Start();
        attribution.SendEvent("mission_ended", Login("u1"));
        EXPECT_EQ(attribution.SentEvents().size(), c.sent ? 1u : 0u);
    }
}

TEST_F(AttributionTest, AnswersAndConversionDataArriveAtTheNextFrame) {
    auto listener = std::make_shared<RecordingListener>();
    auto attribution = std::make_shared<FakeAttribution>();
    std::vector<int> requests;
    std::vector<int> inApp;
    gorvane::testing::KeepForTest(attribution->RequestResponses().Add(
        [&](const AttributionResponse& r) { requests.push_back(r.statusCode); }));
    gorvane::testing::KeepForTest(attribution->InAppResponses().Add(
        [&](const AttributionResponse& r) { inApp.push_back(r.statusCode); }));

    attribution->Init(kDevKey, "app-1", listener);
    attribution->Start();
    attribution->SendEvent("screen_started", Login("u1"));
    // Nothing is delivered from inside Start or SendEvent, so a caller is not called back while
    // still in the middle of its own call.
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(inApp.empty());
    EXPECT_TRUE(listener->calls.empty());

    Step();
    // One start and one event give a single answer on each of the two channels, and the listener
    // is called once.
    EXPECT_EQ(requests, std::vector<int>{200});
    EXPECT_EQ(inApp, std::vector<int>{200});
    EXPECT_EQ(listener->calls, std::vector<std::string>{"success:Organic"});
}

TEST_F(AttributionTest, NoConversionDataIsAskedForWithoutAListener) {
    FakeAttribution attribution;
    attribution.Init(kDevKey, "app-1", {});
    attribution.Start();
    Step();
    EXPECT_FALSE(attribution.WantsConversionData());
    // The first recorded line is the start with its settings. GetIf gives null when the parameter
    // is missing or of another type, so the assertion has to come before the value is read.
    const bool* flag = attribution.Events()[0].parameters.GetIf<bool>("conversionData");
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(*flag);
}

TEST_F(AttributionTest, AServiceDroppedBeforeItsAnswersIsNotCalled) {
    auto listener = std::make_shared<RecordingListener>();
    auto attribution = std::make_shared<FakeAttribution>();
    attribution->Init(kDevKey, "app-1", listener);
    attribution->Start();
    // Drops the only reference held here while answers are still due. They must not keep the
    // service alive or reach the listener, which the test holds itself so that its list can still
    // be read.
    attribution.reset();
    Step();
    EXPECT_TRUE(listener->calls.empty());
}

TEST_F(AttributionTest, FakeKeepsCallsAndValuesInOrder) {
    FakeAttribution attribution;
    // Comes too early and is missing from the names below, as is the event with an empty name at
    // the end. The second Start is counted as a call but leaves no second state line.
    attribution.SendEvent("early", Login("u0"));
    attribution.Init(kDevKey, "app-1", {});
    attribution.Start();
    attribution.Start();
    attribution.SendEvent(AttributionEventNames::Login, Login("u1"));
    attribution.SendEvent(AttributionEventNames::Purchase, PurchaseParameters());
    attribution.SendEvent("", Login("u1"));

    EXPECT_EQ(attribution.InitCalls(), 1);
    EXPECT_EQ(attribution.StartCalls(), 2);
    EXPECT_EQ(attribution.DevKey(), kDevKey);
    EXPECT_EQ(attribution.InstallationId(), "fake-installation");
    std::vector<std::string> names;
    for (const EventLine& line : attribution.Events())
        names.push_back(line.kind + ":" + line.name);
    EXPECT_EQ(names, (std::vector<std::string>{"state:started", "event:login", "event:purchase"}));
    // Holds events without the state line, so index 1 is the purchase. It is a vector of its own
    // that stays in scope while the receipt pointer points into it.
    const std::vector<EventLine> sent = attribution.SentEvents();
    const auto* receipt =
        sent[1].parameters.GetIf<std::optional<std::string>>(AttributionParameterNames::ReceiptId);
    ASSERT_NE(receipt, nullptr);
    // The fake keeps the value as it was given, whereas the event file shows a receipt as
    // redacted.
    EXPECT_EQ(*receipt, "RECEIPT-DATA-xyz");
}

}  // namespace
}  // namespace gorvane::analytics
