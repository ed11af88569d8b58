/*
 * Checks how authentication comes up with the client and how a session ends. The first test boots
 * into a probe scene to show that the service is registered before a first scene is built. The
 * second boots the whole client against the embedded server, signs in, then sends a reconnect
 * request and follows the logout back to the login screen. The server key passes through an
 * environment variable, so it must be set before the boot and cleared afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Services/IAuthenticationService.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/AuthenticationSystem.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/DefaultEmbeddedServer.h"
#include "UI/Authentication/AuthenticationScreen.h"
#include "app/ClientApp.h"
#include "core/UI/IUIService.h"
#include "tests/Support/TestSubscriptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class AuthenticationStartupTest : public testing::WorldTest {
protected:
    // The environment belongs to the process and outlives the fixture, so a key left set would
    // reach the settings of later tests. The registered settings are dropped for the same reason.
    ~AuthenticationStartupTest() override {
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
        unsetenv(ServerSettings::ServerKeyVariable);
    }
};

TEST_F(AuthenticationStartupTest, PhaseOneRegistersTheServiceWithTheServerSettings) {
    bool registeredBeforeTheFirstScene = false;
    // The probe's builder runs during Boot and records whether the service could already be found
    // at that moment. Looking after Boot would not show the order.
    engine().scenes().Register("Probe", [&](engine::Scene&) {
        registeredBeforeTheFirstScene = services::GetService<IAuthenticationService>() != nullptr;
    });
    bool found = false;
    // Phase and name must match on the same step; an AuthenticationSystem step in a later phase
    // does not count.
    for (const auto& step : app::StartupSteps())
        found = found || (step.phase == engine::StartupPhase::SubsystemRegistration &&
                          std::string(step.name) == "AuthenticationSystem");
    EXPECT_TRUE(found);

    // The settings are loaded before the startup steps run, so that they are in the registry when
    // the authentication step does its work.
    app::PreloadSettingsAssets();
    ASSERT_NE(data::SettingsRegistry::Shared().Get<ServerSettings>(), nullptr);
    app::AddStartupSteps(engine());
    engine().Boot("Probe");

    EXPECT_TRUE(registeredBeforeTheFirstScene);
    auto service = std::dynamic_pointer_cast<AuthenticationSystem>(
        services::GetService<IAuthenticationService>());
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(bus().IsLocked<AfterLoginEvent>());
    EXPECT_TRUE(bus().IsLocked<AfterLogoutEvent>());
}

// The composed client signs in on the sample world of the embedded server; a reconnect request
// signs the player out and brings the first screen back.
TEST_F(AuthenticationStartupTest, TheBootedClientSignsInAndComesBackToTheFirstScreen) {
    // Fetched before the boot because its key has to be in the environment by then.
    auto world = DefaultEmbeddedServer();
    ASSERT_NE(world, nullptr);
    // The deployment's key reaches the settings through the environment.
    setenv(ServerSettings::ServerKeyVariable, world->ServerKey().c_str(), 1);
    app::Boot(engine());
    auto auth = services::GetService<IAuthenticationService>();
    ASSERT_NE(auth, nullptr);

    auto login = auth->LoginWithEmailAndPasswordAsync("player@example.com", "sample-password");
    // Replies arrive outside the frame loop, so the condition waits for the server's delivery
    // before it looks at the task.
    ASSERT_TRUE(RunUntil([&] {
        world->WaitForDelivery();
        return login.IsCompleted();
    }));
    login.Result();
    EXPECT_TRUE(auth->IsLoggedIn());

    auto ui = services::GetService<IUIService>();
    // The login screen must have settled before the listener below is added, or its first opening
    // could be recorded and taken for the return after the reconnect.
    ASSERT_TRUE(RunUntil([&] {
        return std::dynamic_pointer_cast<AuthenticationScreen>(ui->ActiveScreen()) != nullptr &&
               ui->HistorySize() == 1;
    }));
    std::vector<std::shared_ptr<IUIScreen>> opened;
    gorvane::testing::KeepForTest(ui->OnScreenChanged().Add(
        [&](const std::shared_ptr<IUIScreen>& screen) { opened.push_back(screen); }));
    int logouts = 0;
    bus().Keep(bus().Connect<AfterLogoutEvent>([&](const AfterLogoutEvent&) {
        ++logouts;
        // Fixes the order: the logout is announced while no new screen has opened yet.
        EXPECT_TRUE(opened.empty());
    }));
    bus().Invoke(ReconnectEvent{});
    ASSERT_TRUE(RunUntil([&] {
        world->WaitForDelivery();
        // Looks at the last screen opened, not the first, so others may show on the way back to
        // login.
        return !opened.empty() &&
               std::dynamic_pointer_cast<AuthenticationScreen>(opened.back()) != nullptr;
    }));
    EXPECT_EQ(ui->ActiveScreen(), opened.back());
    // One reconnect request must end the session exactly once.
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(auth->IsLoggedIn());
    EXPECT_FALSE(logs.Contains(log::Level::Error, "")) << logs.Text();
}

}  // namespace
}  // namespace gorvane
