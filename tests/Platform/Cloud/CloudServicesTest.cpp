/*
 * Follows cloud services from Uninitialized through Initializing to Initialized, or back to
 * Uninitialized when the attempt fails. With engine frames running, a call only starts the work
 * and its task completes at a later frame, so tests step the world before they look at the result.
 * A successful first initialisation records exactly one event, in a file for the local services
 * and in memory for the fake. Without frames the call completes before it returns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Cloud/CloudServices.h"
#include "testing/Cloud/FakeCloudServices.h"
#include "testing/Prefs/TemporaryUserData.h"
#include "tests/Platform/Analytics/EventFileSupport.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::cloud {
namespace {

using analytics::testing::Json;
using analytics::testing::ReadJsonLines;
using State = ServicesInitializationState;

// The failure message of a faulted task.
std::string FailureOf(const tasks::Task<void>& task) {
    // Result rethrows what the task stored. The two bracketed texts keep a wrong exception type
    // and a missing failure apart in the test output.
    try {
        task.Result();
    } catch (const CloudServicesException& error) {
        return error.what();
    } catch (...) {
        return "<another kind of failure>";
    }
    return "<no failure>";
}

class CloudServicesTest : public gorvane::testing::WorldTest {
protected:
    prefs::TemporaryUserData userData;
    std::filesystem::path File() const { return userData.Folder() / kCloudEventsFile; }
};

TEST_F(CloudServicesTest, InitialisesAtTheNextFrameAndRecordsOneLine) {
    auto services = LocalCloudServices::CreateLocal();
    EXPECT_EQ(services->State(), State::Uninitialized);

    tasks::Task<void> first = services->InitializeAsync("production");
    EXPECT_EQ(services->State(), State::Initializing);
    EXPECT_FALSE(first.IsCompleted());
    // A second call made while the first is still running must join it. Both tasks complete
    // together, and the single line checked at the end shows that the work was done once.
    tasks::Task<void> during = services->InitializeAsync("production");
    EXPECT_FALSE(std::filesystem::exists(File()));

    Await(first);
    EXPECT_TRUE(during.IsCompleted());
    EXPECT_FALSE(during.IsFaulted());
    EXPECT_EQ(services->State(), State::Initialized);
    EXPECT_EQ(services->EnvironmentName(), "production");

    tasks::Task<void> again = services->InitializeAsync("production");
    EXPECT_TRUE(again.IsCompleted());
    // The extra frame gives a wrongly repeated initialisation the chance to write its line before
    // the file is counted.
    Step();

    std::vector<Json> lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "state");
    EXPECT_EQ(lines[0]["name"], "initialized");
    EXPECT_EQ(lines[0]["parameters"]["environment"]["type"], "string");
    EXPECT_EQ(lines[0]["parameters"]["environment"]["value"], "production");
}

TEST_F(CloudServicesTest, AnInvalidEnvironmentFailsAndALaterCallTriesAgain) {
    // The last name uses only lower-case letters, as the accepted "test" does, so nothing but its
    // length of 51 can cause the refusal.
    const std::vector<std::string> invalid = {"", "Production", "prod env", "prod/../x",
                                              std::string(51, 'a')};
    auto services = LocalCloudServices::CreateLocal();
    for (const std::string& name : invalid) {
        SCOPED_TRACE(name);
        tasks::Task<void> task = services->InitializeAsync(name);
        Step();
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_NE(FailureOf(task).find("not valid"), std::string::npos);
        // Falling back to Uninitialized is what lets the same object accept the next name, and
        // finally succeed with "test" below.
        EXPECT_EQ(services->State(), State::Uninitialized);
    }
    EXPECT_FALSE(std::filesystem::exists(File()));

    Await(services->InitializeAsync("test"));
    EXPECT_EQ(services->State(), State::Initialized);
    EXPECT_EQ(ReadJsonLines(File()).size(), 1u);
}

TEST_F(CloudServicesTest, AnUnwritableRecordFailsTheInitialisation) {
    // An ordinary file stands where a folder is needed, so nothing can be created beneath it.
    // Unlike removed permissions, this also fails for a user with full rights. The temporary
    // stream closes at the end of the statement.
    std::ofstream(userData.Folder() / "not-a-folder") << "x";
    auto services = LocalCloudServices::CreateLocal(userData.Folder() / "not-a-folder");
    tasks::Task<void> task = services->InitializeAsync("production");
    Step();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_NE(FailureOf(task).find("could not be written"), std::string::npos);
    EXPECT_EQ(services->State(), State::Uninitialized);
}

TEST_F(CloudServicesTest, ServicesLetGoOfWhileInitialisingStillFinish) {
    auto services = std::make_shared<FakeCloudServices>();
    tasks::Task<void> task = services->InitializeAsync("production");
    std::weak_ptr<FakeCloudServices> weak = services;
    services.reset();
    // Pending work has to own the services. With the caller's pointer gone, they must live until
    // the task completes and be let go right after it, or they would leak.
    EXPECT_FALSE(weak.expired());
    Await(task);
    EXPECT_TRUE(weak.expired());
}

TEST_F(CloudServicesTest, FakeFailsOnRequestAndCountsCalls) {
    auto services = std::make_shared<FakeCloudServices>();
    services->FailInitialization("no network");
    tasks::Task<void> failed = services->InitializeAsync("production");
    Step();
    ASSERT_TRUE(failed.IsFaulted());
    EXPECT_EQ(FailureOf(failed), "no network");
    EXPECT_TRUE(services->Events().empty());

    services->FailInitialization("");
    Await(services->InitializeAsync("production"));
    Await(services->InitializeAsync("production"));
    // Every call is counted, including the failed one and the one made when already initialised,
    // while only the one that did the work leaves an event.
    EXPECT_EQ(services->InitializeCalls(),
              (std::vector<std::string>{"production", "production", "production"}));
    ASSERT_EQ(services->Events().size(), 1u);
    EXPECT_EQ(services->Events()[0].name, "initialized");
}

// Uses plain TEST rather than the world fixture, so no frame ever arrives and a task that waited
// for one would never complete.
TEST(CloudServicesWithoutFrames, CompletesAtOnce) {
    auto services = std::make_shared<FakeCloudServices>();
    tasks::Task<void> task = services->InitializeAsync("production");
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(services->State(), State::Initialized);

    // This one lives on the stack with no shared pointer to it, so completing at once must not
    // depend on shared ownership.
    FakeCloudServices failing;
    failing.FailInitialization("down");
    tasks::Task<void> failed = failing.InitializeAsync("production");
    EXPECT_EQ(FailureOf(failed), "down");
    EXPECT_EQ(failing.State(), State::Uninitialized);
}

}  // namespace
}  // namespace gorvane::cloud
