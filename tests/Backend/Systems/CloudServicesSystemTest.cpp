/*
 * Checks when the cloud services system announces that analytics may start: once, after a
 * successful initialization, and only with a non-zero stored consent. Tests store the consent,
 * create the service with a fake through Provide or with the local services through Setup, and
 * then await its Initialization(). The outcome is read from an event counter, the log and the
 * recorded initialize calls. Creating the service already starts the initialization, so consent
 * and failure have to be arranged beforehand.
 */
#include <gtest/gtest.h>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/CloudServicesSystem.h"
#include "Platform/Device/UserData.h"
#include "Platform/Prefs/Preferences.h"
#include "testing/Cloud/FakeCloudServices.h"
#include "tests/Platform/Analytics/EventFileSupport.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class CloudServicesSystemTest : public testing::WorldTest {
protected:
    CloudServicesSystemTest() {
        // The counter is connected before a test creates its service, so an event raised too early
        // would be counted too.
        bus().Keep(bus().Connect<AfterCloudServicesEvent>(
            [this](const AfterCloudServicesEvent&) { ++started; }));
    }
    void StoreConsent(int value) { prefs::Preferences::Instance()->SetInt("ConsentGiven", value); }
    std::size_t Lines(log::Level level, std::string_view text) const {
        std::size_t count = 0;
        for (const auto& entry : logs.Entries())
            if (entry.level == level && entry.message.find(text) != std::string::npos)
                ++count;
        return count;
    }

    std::shared_ptr<cloud::FakeCloudServices> fake = std::make_shared<cloud::FakeCloudServices>();
    int started = 0;
};

TEST_F(CloudServicesSystemTest, AStoredConsentStartsAnalyticsOnceTheServicesAreInitialized) {
    struct Case {
        int consent;
        int events;
    };
    // 7 shows that consent is not tied to the value 1: 1 and 7 each raise one event, 0 raises
    // none.
    for (const Case c : {Case{1, 1}, Case{7, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.consent);
        StoreConsent(c.consent);
        started = 0;
        logs.Clear();
        // A new fake for each case keeps its list of initialize calls at one entry.
        auto services = std::make_shared<cloud::FakeCloudServices>();
        auto service = CloudServicesSystem::Provide(services);
        EXPECT_EQ(started, 0);  // nothing before the initialisation completes
        Await(service->Initialization());
        EXPECT_EQ(Lines(log::Level::Info, "CloudServicesSystem: Congratulations!"), 1u);
        EXPECT_EQ(started, c.events);
        // Further steps give a late or repeated event the chance to show up.
        Step(3);
        EXPECT_EQ(started, c.events);
        EXPECT_EQ(services->InitializeCalls(), std::vector<std::string>{"production"});
    }
}

TEST_F(CloudServicesSystemTest, NoConsentStoredRaisesNothing) {
    auto service = CloudServicesSystem::Provide(fake);
    Await(service->Initialization());
    EXPECT_TRUE(logs.Contains("CloudServicesSystem: Congratulations!"));
    // An absent key acts like a stored 0: the services start, but nothing is announced.
    EXPECT_EQ(started, 0);
}

TEST_F(CloudServicesSystemTest, AFailedInitializationIsLoggedAndRaisesNothingWhateverTheConsent) {
    // With consent given, the silence below can only come from the failed initialization.
    StoreConsent(1);
    fake->FailInitialization("no network for the cloud");
    auto service = CloudServicesSystem::Provide(fake);
    Await(service->Initialization());
    Step(3);
    EXPECT_EQ(started, 0);
    const auto entries = logs.Entries();
    std::size_t errors = 0;
    for (const auto& entry : entries) {
        if (entry.level != log::Level::Error)
            continue;
        ++errors;
        // Only the two ends of the message are fixed: the class prefix and the cause followed by a
        // full stop. The text between them may change freely.
        EXPECT_EQ(entry.message.rfind("CloudServicesSystem: ", 0), 0u) << entry.message;
        const std::string ending = "no network for the cloud.";
        EXPECT_EQ(entry.message.substr(entry.message.size() - ending.size()), ending)
            << entry.message;
    }
    EXPECT_EQ(errors, 1u);
    EXPECT_FALSE(logs.Contains("Congratulations"));
    EXPECT_EQ(fake->InitializeCalls().size(), 1u);
}

TEST_F(CloudServicesSystemTest, SetupRegistersAndTheFirstLogoutDisposesWithoutInitializingAgain) {
    StoreConsent(1);
    CloudServicesSystem::Setup();
    auto service = std::dynamic_pointer_cast<CloudServicesSystem>(
        services::GetService<ICloudServicesService>());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->OwningLocator(), &locator());
    Await(service->Initialization());
    EXPECT_EQ(started, 1);
    // The local services record the environment in the user data folder.
    const auto lines =
        analytics::testing::ReadJsonLines(device::UserDataFolder() / cloud::kCloudEventsFile);
    // Each initialization adds a line, so the unchanged count after the logout shows that none was
    // started again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["parameters"]["environment"]["value"], "production");

    // The local pointer keeps the service alive after the locator drops it, so its state can still
    // be read.
    bus().Invoke(AfterLogoutEvent{});
    EXPECT_EQ(services::GetService<ICloudServicesService>(), nullptr);
    EXPECT_EQ(bus().ListenerCount<AfterLogoutEvent>(), 0u);
    EXPECT_EQ(service->CloudServices()->State(), cloud::ServicesInitializationState::Initialized);
    Step(3);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(analytics::testing::ReadJsonLines(device::UserDataFolder() / cloud::kCloudEventsFile)
                  .size(),
              1u);
}

}  // namespace
}  // namespace gorvane
