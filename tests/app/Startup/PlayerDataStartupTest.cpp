/*
 * Runs the composed client against an embedded sample server, from sign-in to a logout forced by
 * an expired session. The fixture starts the server, hands its key over through the environment
 * and boots the client; the tests then sign in, take the login's services from the locator and
 * step frames until their tasks complete.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Backend/Events/CatalogueEvents.h"
#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Services/IGlobalDatabaseService.h"
#include "Backend/Services/IUserDatabaseService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/DefaultEmbeddedServer.h"
#include "app/ClientApp.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class PlayerDataStartupTest : public testing::WorldTest {
protected:
    PlayerDataStartupTest() : world(DefaultEmbeddedServer()) {
        // The server has to exist first, since its key is read here, and the variable has to be
        // set before Boot. setenv copies the text, so the key's string need not outlive the call.
        setenv(ServerSettings::ServerKeyVariable, world->ServerKey().c_str(), 1);
        app::Boot(engine());
        auth = services::GetService<IAuthenticationService>();
        // Connected before any sign-in, so the count starts from zero and no start event is
        // missed.
        bus().Keep(bus().Connect<AfterStartGlobalIniatilizationEvent>(
            [this](const AfterStartGlobalIniatilizationEvent&) { ++catalogueStarts; }));
    }
    // The session clock, the shared settings registry and the environment outlive the fixture, so
    // values left there would reach the next test.
    ~PlayerDataStartupTest() override {
        gameserver::SetSessionClock({});
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
        unsetenv(ServerSettings::ServerKeyVariable);
    }

    // Each poll lets the server's deliveries arrive before it looks at the task. A task that never
    // completes ends in an exception once the frame bound is reached, not in a hang.
    template <class T>
    T Run(const tasks::Task<T>& task) {
        if (!RunUntil([&] {
                world->WaitForDelivery();
                return task.IsCompleted();
            }))
            throw std::runtime_error("task did not complete within the frame bound");
        return task.Result();
    }

    // ASSERT_TRUE needs a void function and on failure leaves only this one; the calling test goes
    // on.
    void SignIn() {
        Run(auth->LoginWithEmailAndPasswordAsync("player@example.com", "sample-password"));
        ASSERT_TRUE(auth->IsLoggedIn());
    }

    std::shared_ptr<gameserver::embedded::EmbeddedServer> world;
    std::shared_ptr<IAuthenticationService> auth;
    int catalogueStarts = 0;
};

// The composed client signs in on the sample world; the login creates the catalogue and the
// player data service, which load the sample data.
TEST_F(PlayerDataStartupTest, TheLoginCreatesTheCatalogueAndThePlayerDataServiceOnTheSampleWorld) {
    ASSERT_NE(auth, nullptr);
    SignIn();
    auto catalogue = services::GetService<IGlobalDatabaseService>();
    auto playerData = services::GetService<IUserDatabaseService>();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_NE(playerData, nullptr);

    // The fetches below return what the catalogue already holds without waiting, so its start
    // event must have come first.
    ASSERT_TRUE(RunUntil([&] { return catalogueStarts == 1; }));
    EXPECT_GE(catalogue->FetchAbilities()->size(), 12u);
    EXPECT_GE(catalogue->FetchRaces()->size(), 4u);
    ASSERT_TRUE(catalogue->FetchServerVersion().has_value());

    auto roster = Run(playerData->FirstLoadFetchMonstersAsync(false));
    ASSERT_EQ(roster->size(), 3u);
    EXPECT_EQ(roster->front().NftId, "101");
    EXPECT_FALSE(roster->front().MonsterBodyPart.Current.IsNullOrEmpty());
    EXPECT_EQ(playerData->FetchBattleTeams()->size(), 1u);
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

// A server failure while the session has expired offers a reconnect as its retry: running it
// logs the player out through the authentication service, and both services dispose.
TEST_F(PlayerDataStartupTest, TheReconnectRetryOfAFailureLogsOutAndDisposesTheLoginServices) {
    SignIn();
    auto playerData = services::GetService<IUserDatabaseService>();
    ASSERT_NE(playerData, nullptr);
    // The events are stored as copies, so the retry callback can still be run after delivery has
    // ended.
    std::vector<ResponseErrorEvent> errors;
    bus().Keep(bus().Connect<ResponseErrorEvent>(
        [&](const ResponseErrorEvent& e) { errors.push_back(e); }));
    int logouts = 0;
    bus().Keep(bus().Connect<AfterLogoutEvent>([&](const AfterLogoutEvent&) { ++logouts; }));

    // Three hours on: the two-hour session has expired and the server refuses its token.
    gameserver::embedded::ManualClock later(world->NowMilliseconds() + 3 * 60 * 60 * 1000);
    // Both sides move to the same moment, the server in milliseconds and the client's session in
    // seconds. Three hours are 10,800,000 ms, one hour past the session's 7,200,000.
    world->SetClock(later.Milliseconds());
    gameserver::SetSessionClock(later.Seconds());

    GetLastBattleTeamResponse answer = Run(playerData->GetLastBattleTeamRpc());
    // Only the server's clock goes back before the retry; the session clock stays three hours
    // ahead until the destructor resets it.
    world->SetClock({});
    EXPECT_FALSE(answer.Success);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].IsConnectedToInternet);
    ASSERT_TRUE(errors[0].ErrorCallback);

    errors[0].ErrorCallback();
    // The callback hands back no task to wait for, so the logout is followed through its event.
    ASSERT_TRUE(RunUntil([&] {
        world->WaitForDelivery();
        return logouts == 1;
    }));
    EXPECT_EQ(services::GetService<IUserDatabaseService>(), nullptr);
    EXPECT_EQ(services::GetService<IGlobalDatabaseService>(), nullptr);
    EXPECT_FALSE(auth->IsLoggedIn());
}

}  // namespace
}  // namespace gorvane
