/*
 * Sets up the ground for sign-in tests: the constructor installs clock, server, settings and
 * transport before it creates the service, and the destructor takes the process-wide ones away
 * again. A test starts a task on the service and drives it with Run or Settle, which step frames
 * and wait for the server's deliveries. Events raised on the way land in vectors that the test
 * reads afterwards. The settings object is shared with the registry, so changing it through the
 * fixture changes what the service reads.
 */
#pragma once
// A world with an embedded game server, the authentication service built on it and recorders
// of the events the service raises.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Backend/Events/PopoverEvents.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Settings/ServerSettings.h"
#include "Backend/Systems/AuthenticationSystem.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Device/Device.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Session.h"
#include "Platform/Json/Json.h"
#include "Platform/Services/ServiceLocator.h"
#include "Server/AuthenticationRpcs.h"
#include "core/UI/IUIService.h"
#include "testing/GameServer/TestServerOptions.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

// Used for both the server options and the default settings, so that client and server agree on
// the key.
inline constexpr const char* kServerKey = "k3y-of-the-test-server";

// Records the screens it is asked to open.
class RecordingUIService : public IUIService {
public:
    struct Call {
        ScreenSpec screenSpec;
        bool showLoadingScreen = false;
        LoadingType loadingType = LoadingType::Default;
        std::optional<bool> doubleScene;
    };
    std::vector<Call> calls;

    ScreenChangedEvent& OnScreenChanged() override { return _changed; }
    int HistorySize() const override { return 0; }
    std::shared_ptr<IUIScreen> ActiveScreen() const override { return nullptr; }
    const std::vector<ScreenActivation>& History() const override { return _history; }
    // Completes at once with a null screen, so a caller goes on without a frame passing and must
    // cope with getting no screen. The other two open methods end here, so each request adds
    // exactly one entry to `calls`.
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        ScreenSpec screenSpec, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        calls.push_back({screenSpec, show, type, doubleScene});
        return tasks::FromResult(std::shared_ptr<IUIScreen>());
    }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAsync(
        std::shared_ptr<ScreenData> data, bool show, LoadingType type,
        std::optional<bool> doubleScene) override {
        return OpenScreenAsync(ScreenSpec{data, false, false}, show, type, doubleScene);
    }
    tasks::Task<std::shared_ptr<IUIScreen>> OpenScreenAdditiveAsync(
        std::shared_ptr<ScreenData> data) override {
        // An additive request is recorded with the second member of the spec true and
        // `doubleScene` set to false, which differs from leaving it unset.
        return OpenScreenAsync(ScreenSpec{data, true, false}, false, LoadingType::Default, false);
    }
    // Closing leaves no trace in `calls`.
    void CloseActiveScreen() override {}
    void CloseAllScreens() override {}

private:
    ScreenChangedEvent _changed;
    std::vector<ScreenActivation> _history;
};

class AuthTest : public WorldTest {
protected:
    AuthTest() {
        // Sessions and server read the same manual clock, in seconds here and in milliseconds
        // below, so their times cannot drift apart.
        gameserver::SetSessionClock(clock.Seconds());
        server = gameserver::embedded::EmbeddedServer::Create(
            gameserver::embedded::TestServerOptions(kServerKey));
        server->SetClock(clock.Milliseconds());
        rpcs = AuthenticationRpcs::Install(*server);
        settings = MakeSettings(ServerSettings::HostType::Local);
        // Settings and transport are looked up process-wide, so both are in place before the
        // service is provided.
        data::SettingsRegistry::Shared().Register(settings);
        AuthenticationSystem::SetTransportFactory(server->TransportFactory());

        auth = AuthenticationSystem::Provide();
        locator().Register<IAuthenticationService>(auth);

        // The handlers write into members of this fixture, so they must be removed before those
        // members are destroyed.
        listeners.Add<LoginErrorEvent>(
            [this](const LoginErrorEvent& e) { loginErrors.push_back(e.Message.Str()); });
        listeners.Add<SimplePopoverEvent>(
            [this](const SimplePopoverEvent& e) { popovers.push_back(e.Message.Str()); });
        listeners.Add<AfterLoginEvent>([this](const AfterLoginEvent& e) { logins.push_back(e); });
        listeners.Add<AfterLogoutEvent>([this](const AfterLogoutEvent&) { ++logouts; });
    }

    // Handlers go first: the vectors are declared after `listeners` and so destroyed before it,
    // and an event raised during teardown would otherwise write into dead vectors. The remaining
    // lines reset process-wide state, so that the next test does not meet this fixture's server,
    // settings or clock.
    ~AuthTest() override {
        listeners.RemoveAll();
        AuthenticationSystem::SetTransportFactory(nullptr);
        data::SettingsRegistry::Shared().Register<ServerSettings>(nullptr);
        gameserver::SetSessionClock({});
    }

    static std::shared_ptr<ServerSettings> MakeSettings(ServerSettings::HostType type,
                                                        const std::string& key = kServerKey) {
        // The key is pasted into the JSON unescaped, so it must not hold quotes or backslashes.
        // The host type in the text is only a placeholder, replaced by `type` below.
        auto made = std::make_shared<ServerSettings>(json::FromJson<ServerSettings>(
            R"({"_port":7350,"_serverKey":")" + key +
            R"(","_hostType":0,"_localHost":"127.0.0.1","_stagingHost":"staging.test",)"
            R"("_prodHost":"prod.test","_internalHost":"192.0.2.1"})"));
        made->SetHostType(type);
        return made;
    }

    // Steps frames, letting the sockets' receive threads deliver between them, until `done`.
    bool Settle(const std::function<bool()>& done, int maxFrames = 1200, float delta = kFrame) {
        // The condition is checked before each frame and once more after the last, so a finished
        // task costs no frame. With maxFrames 2 there are up to two steps and three checks.
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Step(1, delta);
            server->WaitForDelivery();
        }
        return done();
    }

    // Runs the task to its end.
    template <class T>
    T Run(const tasks::Task<T>& task) {
        // Throwing turns a hang into a test failure. For a task that failed, Result rethrows its
        // exception, so Run also passes on the failure of the work itself.
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete within the frame bound");
        return task.Result();
    }

    // A user with an e-mail account on the server.
    void AddEmailUser(const std::string& email, const std::string& password,
                      const std::string& username = "mira") {
        // Puts the account straight on the server, so no sign-up runs through the service. Tests
        // that add two users must give a second name, since the default is fixed.
        gameserver::embedded::NewAccount account;
        account.Username = username;
        account.Email = email;
        account.Password = password;
        server->AddAccount(account);
    }

    // Declared first and so destroyed last among these members: the server reads this clock for as
    // long as it lives.
    gameserver::embedded::ManualClock clock;
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<AuthenticationRpcs> rpcs;
    std::shared_ptr<ServerSettings> settings;
    std::shared_ptr<AuthenticationSystem> auth;

    services::ListenerSet listeners;
    std::vector<std::string> loginErrors;
    std::vector<std::string> popovers;
    std::vector<AfterLoginEvent> logins;
    int logouts = 0;
};

}  // namespace gorvane::testing
