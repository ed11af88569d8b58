/*
 * Drives the analytics system through the event bus and the service locator, and reads what
 * arrives at two sinks: product analytics and attribution. The fixture registers production
 * settings, creates the system with fake services or the local ones, and offers one call that
 * sends each kind of report. AfterCloudServicesEvent is the switch: reports sent before it are
 * dropped, and later ones go to both sinks. Login has to precede the other reports for them to
 * carry a user id. Further tests cover the start-up values, a refused data collection,
 * destruction, and the event files on disk.
 */
#include <gtest/gtest.h>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/MatchEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/Analytics/AnalyticsSystem.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Device/UserData.h"
#include "Platform/Prefs/Preferences.h"
#include "core/UI/FinishedLoadingEvent.h"
#include "testing/Analytics/FakeAttribution.h"
#include "testing/Analytics/FakeProductAnalytics.h"
#include "tests/Backend/Analytics/AnalyticsTestSupport.h"
#include "tests/Platform/Analytics/EventFileSupport.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

using testing::Describe;
using testing::FakeSession;
using testing::MakeProduct;
using Strings = std::vector<std::string>;

// The time spent in a mission report is finish minus start, so 1000 and 1600 give the 600 expected
// further down.
MissionDbo Mission(const char* id, bool completed, std::int32_t start, std::int32_t finish) {
    MissionDbo mission;
    mission.Id = id;
    mission.Name = std::string("Mission ") + id;
    mission.DificultLevel = DificultLevel::hard;
    mission.Reward = 25;
    mission.Completed = completed;
    mission.StartTime = start;
    mission.FinishTime = finish;
    return mission;
}

// Wraps the missions in the message and event that the system listens for; a null list can be
// passed too, which stands for a match end without missions.
EndMatchMessageReceivedEvent EndMatch(json::List<MissionDbo> missions) {
    EndMatchMessage message;
    message.MissionDbo = std::move(missions);
    return EndMatchMessageReceivedEvent(std::move(message));
}

// The fakes are members, so a test can still read them after the system that used them has been
// destroyed.
class AnalyticsSystemTest : public testing::WorldTest {
protected:
    AnalyticsSystemTest() {
        // The host type ends up in the login report as "hostName:string=Prod".
        settings->SetHostType(ServerSettings::HostType::Prod);
        data::SettingsRegistry::Shared().Register(settings);
    }
    // The registry is shared by the whole process, so settings left in it would leak into the next
    // test.
    ~AnalyticsSystemTest() override { data::SettingsRegistry::Shared().Clear(); }

    // The system in its scene object; with the fakes unless `local` (the local services).
    std::shared_ptr<AnalyticsSystem> Create(bool local = false, bool conversionData = true) {
        auto system =
            engine::GameObject::Create("AnalyticsSystem")->AddComponent<AnalyticsSystem>();
        auto analyticsData = std::make_shared<AnalyticsData>();
        // The marker text in the key lets tests search the log and the event files for it.
        analyticsData->_devKey = "dev-key-SECRET";
        analyticsData->_iosAppId = "id0001";
        analyticsData->_getConversionData = conversionData;
        system->_analyticsData = analyticsData;
        // The fakes are set after the component is added but before the test sends
        // AfterCloudServicesEvent, which is when the services are started. With `local` both
        // fields stay as the system has them, and the reports go to files.
        if (!local) {
            system->_productAnalytics = product;
            system->_attribution = attribution;
        }
        return system;
    }

    // Only the session is filled in; the other parts of the event are null, so the system has to
    // manage with the user id alone.
    void Login(const std::string& userId) {
        bus().Invoke(
            AfterLoginEvent{nullptr, std::make_shared<FakeSession>(userId), nullptr, nullptr});
    }
    // Every kind of report the service hears or is called with.
    void ReportEverything() {
        // The login comes first because the reports after it take their user id from it.
        Login("u1");
        bus().Invoke(FinishedLoadingEvent(true, ScreensRecorded::home, 1.5f));
        // The end of a screen has no bus event here: it is a direct call on the service found
        // through the locator, so the system must already be registered.
        services::GetService<IAnalyticsService>()->RecordScreenEnded(
            ScreensRecorded::home, ReasonsToEnded::click_button, 2.5f, "StoreButton");
        bus().Invoke(AfterValidatePurchaseEvent{"200 Credits", MakeProduct()});
        // A is completed and B is not, so this match end yields one mission report, for A.
        bus().Invoke(EndMatch({Mission("A", true, 1000, 1600), Mission("B", false, 1000, 1600)}));
    }
    // Names of the custom events in the order they were recorded, leaving out entries of other
    // kinds that the fake keeps in the same list.
    std::vector<std::string> CustomNames() const {
        Strings names;
        for (const auto& line : product->EventsOfKind("custom"))
            names.push_back(line.name);
        return names;
    }
    std::vector<std::string> AttributionNames() const {
        Strings names;
        for (const auto& line : attribution->SentEvents())
            names.push_back(line.name);
        return names;
    }

    std::shared_ptr<ServerSettings> settings = std::make_shared<ServerSettings>();
    std::shared_ptr<analytics::FakeProductAnalytics> product =
        std::make_shared<analytics::FakeProductAnalytics>();
    std::shared_ptr<analytics::FakeAttribution> attribution =
        std::make_shared<analytics::FakeAttribution>();
};

TEST_F(AnalyticsSystemTest, NothingIsRecordedBeforeConsentAndEarlierReportsAreDroppedNotQueued) {
    auto system = Create();
    // The system registers itself on creation, before consent, so callers find a service that
    // accepts calls and records nothing.
    ASSERT_EQ(services::GetService<IAnalyticsService>().get(), system.get());
    EXPECT_NO_THROW(ReportEverything());
    Step(2);
    EXPECT_TRUE(product->Events().empty());
    EXPECT_TRUE(attribution->Events().empty());
    EXPECT_EQ(product->StartDataCollectionCalls(), 0);
    // The mission tracker must stay untouched as well: had A been stored as reported now, it would
    // never be reported after consent.
    EXPECT_FALSE(
        prefs::Preferences::Instance()->HasKey(MissionsAnalytics::MissionCompletedAnalytics));

    bus().Invoke(AfterCloudServicesEvent{});
    EXPECT_TRUE(system->IsStarted());
    // Starting does not replay the five earlier reports, so both lists are still empty.
    EXPECT_TRUE(CustomNames().empty());
    EXPECT_TRUE(AttributionNames().empty());

    // Later reports carry the user id of the login that came before consent.
    bus().Invoke(FinishedLoadingEvent(true, ScreensRecorded::pregame, 0.5f));
    // One report after the start gives exactly one event in each sink, which also shows that the
    // earlier home screen was not held back.
    EXPECT_EQ(CustomNames(), Strings{"screenStarted"});
    EXPECT_EQ(AttributionNames(), Strings{"screen_started"});
    // The user id is the first parameter of the event, hence index 0; u1 was remembered from the
    // login although the login report itself was dropped.
    EXPECT_EQ(Describe(product->EventsOfKind("custom")[0].parameters)[0],
              "authenticateUserId:string=u1");
}

TEST_F(AnalyticsSystemTest, AfterConsentEveryReportReachesBothSinksInOrder) {
    Create();
    bus().Invoke(AfterCloudServicesEvent{});
    ReportEverything();
    // Neither a loading event for the screen `none` nor one without a screen may produce a report;
    // the lists below hold a single screen start, the one for home.
    bus().Invoke(FinishedLoadingEvent(true, ScreensRecorded::none, 3));
    bus().Invoke(FinishedLoadingEvent(true));

    // Whole lists are compared, so a missing, doubled or reordered event fails, and so does a
    // report for the uncompleted mission B.
    EXPECT_EQ(CustomNames(), (Strings{"authenticationUser", "screenStarted", "screenEnded",
                                      "transactionEnded", "missionEnded"}));
    EXPECT_EQ(AttributionNames(),
              (Strings{"login", "screen_started", "screen_ended", "purchase", "mission_ended"}));

    const auto custom = product->EventsOfKind("custom");
    EXPECT_EQ(Describe(custom[0].parameters),
              (Strings{"authenticateUserId:string=u1", "hostName:string=Prod"}));
    EXPECT_EQ(Describe(custom[2].parameters),
              (Strings{"authenticateUserId:string=u1", "screenName:string=home",
                       "reasonAction:string=click_button", "timeSpend:float=2.5",
                       "detailAction:string=StoreButton"}));
    // The time spent is 1600 - 1000 = 600 and is sent as a float, while reward and start time stay
    // integers.
    EXPECT_EQ(
        Describe(custom[4].parameters),
        (Strings{"authenticateUserId:string=u1", "missionName:string=Mission A",
                 "missionId:string=A", "missionDifficultLevel:string=hard",
                 "missionCompleted:bool=true", "missionReward:int=25", "missionStartTime:int=1000",
                 "timeSpend:float=600", "missionType:string=battle"}));
    EXPECT_TRUE(logs.Contains("AnalyticsSystem: Transaction IAP Event [200 Credits]"));
    EXPECT_TRUE(
        logs.Contains("AnalyticsSystem: FinishedLoadingEvent Screen:[home] ScreenStartedEvent"));
    EXPECT_TRUE(
        logs.Contains("AnalyticsSystem: [screen: home] Screen Ended Event [reason: click_button] "
                      "[timeSpent: 2.5] [detail: StoreButton]"));

    // The same match end again reports nothing; an empty or absent list leaves the tracker alone.
    bus().Invoke(EndMatch({Mission("A", true, 1000, 1600)}));
    bus().Invoke(EndMatch(json::List<MissionDbo>::Empty()));
    bus().Invoke(EndMatch(nullptr));
    // Five is the count from the first round, so none of the three extra match ends added an
    // event.
    EXPECT_EQ(CustomNames().size(), 5u);
    // The stored value is a JSON array of reported ids; B is absent because it was not completed.
    EXPECT_EQ(
        prefs::Preferences::Instance()->GetString(MissionsAnalytics::MissionCompletedAnalytics),
        "[\"A\"]");
}

TEST_F(AnalyticsSystemTest, TheStartHandsTheSettingsAndFullConsentToTheAttributionService) {
    auto system = Create();
    bus().Invoke(AfterCloudServicesEvent{});
    // Data collection and attribution are each started once by the single consent event.
    EXPECT_EQ(product->StartDataCollectionCalls(), 1);
    EXPECT_TRUE(product->IsDataCollectionStarted());
    EXPECT_EQ(attribution->InitCalls(), 1);
    EXPECT_EQ(attribution->DevKey(), "dev-key-SECRET");
    EXPECT_EQ(attribution->AppId(), "id0001");
    // The cast yields the address of the system's listener base, which is what the service holds,
    // so the answers come back to this same object.
    EXPECT_EQ(attribution->ConversionListener().get(),
              static_cast<analytics::IConversionDataListener*>(system.get()));
    EXPECT_TRUE(attribution->IsTcfDataCollectionEnabled());
    EXPECT_EQ(attribution->Consent(), analytics::AttributionConsent::ForGdprUser(true, true));
    EXPECT_FALSE(attribution->IsDebugMode());
    EXPECT_TRUE(attribution->IsStarted());
    // The key is handed to the service but must not show up in the log.
    EXPECT_FALSE(logs.Contains("dev-key-SECRET"));

    // The conversion data and the service's answers arrive at the next frame and are only logged.
    Step();
    EXPECT_TRUE(logs.Contains("AnalyticsSystem: OnRequest"));
    EXPECT_TRUE(logs.Contains("onConversionDataSuccess"));
}

TEST_F(AnalyticsSystemTest, WithoutTheConversionDataFlagNoListenerIsGiven) {
    // The first argument keeps the fakes and the second turns the conversion data flag off; the
    // service is then started without a listener.
    Create(false, false);
    bus().Invoke(AfterCloudServicesEvent{});
    EXPECT_EQ(attribution->ConversionListener(), nullptr);
    EXPECT_FALSE(attribution->WantsConversionData());
}

TEST_F(AnalyticsSystemTest, ARefusedDataCollectionLeavesOnlyTheAttributionSink) {
    auto system = Create();
    // The refusal has to be set before the consent event, because data collection is started while
    // that event is handled.
    product->RefuseDataCollection("consent check said no");
    bus().Invoke(AfterCloudServicesEvent{});
    EXPECT_TRUE(logs.Contains(
        log::Level::Error,
        "AnalyticsSystem: Error to initialize Data Collection. Error: consent check said no"));
    // With no product sink the system carries on: the failure is logged as an error, and the five
    // reports below still reach attribution.
    EXPECT_EQ(system->CloudAnalytics(), nullptr);
    ReportEverything();
    EXPECT_TRUE(product->EventsOfKind("custom").empty());
    EXPECT_EQ(AttributionNames(),
              (Strings{"login", "screen_started", "screen_ended", "purchase", "mission_ended"}));
}

TEST_F(AnalyticsSystemTest, DestroyingTheObjectRemovesTheListenersAndTheLocatorEntry) {
    auto system = Create();
    bus().Invoke(AfterCloudServicesEvent{});
    // Destroying the object has to undo both registrations, on the bus and in the locator; a
    // listener left behind would be called for an object that is gone.
    engine::GameObject::Destroy(system->gameObject());
    EXPECT_EQ(services::GetService<IAnalyticsService>(), nullptr);
    EXPECT_EQ(bus().ListenerCount<FinishedLoadingEvent>(), 0u);
    EXPECT_EQ(bus().ListenerCount<AfterCloudServicesEvent>(), 0u);
    // The start may have left entries of its own, so the test compares with the count before the
    // last two events instead of with zero.
    const std::size_t before = product->Events().size();
    Login("u2");
    bus().Invoke(FinishedLoadingEvent(true, ScreensRecorded::home, 1));
    EXPECT_EQ(product->Events().size(), before);
}

// The local services, as the client runs them: the event files hold the fixed names, and no line
// (nor the log) holds a receipt, a token or the developer key.
TEST_F(AnalyticsSystemTest, TheEventFilesCarryTheFixedNamesAndNoSecret) {
    // With `local` the fakes are not connected, so the expectations read the files in the user
    // data folder.
    Create(true);
    bus().Invoke(AfterCloudServicesEvent{});
    ReportEverything();
    Step(2);

    using analytics::testing::ReadJsonLines;
    using analytics::testing::ReadText;
    const auto folder = device::UserDataFolder();
    Strings names;
    // The two files mark reports differently: "custom" in the analytics file, "event" in the
    // attribution file. Lines of other kinds are skipped.
    for (const auto& line : ReadJsonLines(folder / analytics::kAnalyticsEventsFile))
        if (line["kind"] == "custom")
            names.push_back(line["name"]);
    EXPECT_EQ(names, (Strings{"authenticationUser", "screenStarted", "screenEnded",
                              "transactionEnded", "missionEnded"}));
    names.clear();
    for (const auto& line : ReadJsonLines(folder / analytics::kAttributionEventsFile))
        if (line["kind"] == "event")
            names.push_back(line["name"]);
    EXPECT_EQ(names,
              (Strings{"login", "screen_started", "screen_ended", "purchase", "mission_ended"}));

    const std::string files = ReadText(folder / analytics::kAnalyticsEventsFile) +
                              ReadText(folder / analytics::kAttributionEventsFile);
    // Each marker was really passed in: the receipt by MakeProduct, the two tokens by
    // FakeSession's defaults and the key by Create. Finding none of them therefore means they were
    // held back.
    for (const char* secret :
         {"RECEIPT-SECRET", "auth-token-SECRET", "refresh-token-SECRET", "dev-key-SECRET"}) {
        EXPECT_EQ(files.find(secret), std::string::npos) << secret;
        EXPECT_FALSE(logs.Contains(secret)) << secret;
    }
    // These plain words are searched for in the files alone, in both spellings since the search is
    // case-sensitive; the log may contain them.
    for (const char* word : {"token", "password", "Token", "Password"})
        EXPECT_EQ(files.find(word), std::string::npos);
}

}  // namespace
}  // namespace gorvane
