#pragma once
// A first scene with the screen manager, the loading overlay and the device-settings service; a
// "Home" stand-in to open popups over and an "Authentication" stand-in for the login screen;
// the settings, coupon and report scenes; an embedded game server with the account handlers, a
// signed-in player with a socket and the player data service on that session; a recording
// audio service and a headless driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Audio/IAudioService.h"
#include "Backend/Events/SessionEvents.h"
#include "Backend/Systems/SettingsSystem.h"
#include "Backend/Systems/UserDatabaseSystem.h"
#include "Platform/GameServer/Client.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/GameServer/Socket.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/UI/HeadlessDriver.h"
#include "Server/AccountRpcs.h"
#include "UI/Core/UISystem.h"
#include "UI/Loading/LoadingScene.h"
#include "UI/Report/ReportPlayerScene.h"
#include "UI/Settings/RedeemCodeScene.h"
#include "UI/Settings/SettingsScene.h"
#include "UI/Settings/SettingsScreen.h"
#include "app/ScreenDataFiles.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/ScreenTestKit.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::testing {

using Json = nlohmann::json;

// Records what is asked of the audio service; `calls` is shared with the test's own log.
class RecordingAudio : public IAudioService {
public:
    explicit RecordingAudio(std::vector<std::string>& log) : _log(log) {}
    void PlayAudio(std::shared_ptr<AudioData>, VolumeTypes, std::vector<AudioHandle>*) override {}
    void PlayUiAudioData(UIAudioNames) override {}
    void StopAudio(const std::string&) override {}
    void StopAllAudios() override { _log.push_back("stop all audio"); }
    void ClearSFX() override {}

private:
    std::vector<std::string>& _log;
};

class SignedInAuthentication : public IdleAuthenticationService {
public:
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return session; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return socket; }
};

class SettingsWorldTest : public WorldTest {
protected:
    static constexpr const char* kServerKey = "settings-test-key";

    SettingsWorldTest()
        : driver([this](float dt) {
              world().Frame(dt);
              server->WaitForDelivery();
          }),
          server(gameserver::embedded::EmbeddedServer::Create(
              gameserver::embedded::ServerOptions::ForTests(kServerKey))) {
        AccountRpcs::Install(*server);
        client = gameserver::CreateClient(
            gameserver::Endpoint{"http", "127.0.0.1", 7350, kServerKey}, server->Transport());
        gameserver::embedded::NewAccount account;
        account.Username = "mira";
        account.DeviceIds = {"settings-device"};
        userId = server->AddAccount(account);
        gameserver::embedded::NewAccount rival;
        rival.Username = "rival";
        rival.DeviceIds = {"rival-device"};
        rivalId = server->AddAccount(rival);

        engine().scenes().Register("Loading", BuildLoadingScene);
        engine().scenes().Register(kSettingsScene, [](engine::Scene& scene) {
            BuildSettingsScene(
                scene, {MakeScreenData("Authentication"), app::LoadScreenData("RedeemCode")});
        });
        engine().scenes().Register(kRedeemCodeScene, BuildRedeemCodeScene);
        engine().scenes().Register(kReportPlayerScene, BuildReportPlayerScene);
        RegisterScreenScene("Home");
        RegisterScreenScene("Authentication");

        settingsService = SettingsSystem::Provide();
        locator().Register<ISettingsService>(settingsService);
        locator().Register<IAudioService>(std::make_shared<RecordingAudio>(order));
        locator().Register<IAuthenticationService>(authentication);

        auto first = engine::GameObject::Create("Systems");
        engine().BeginBuild(engine().scenes().activeScene());
        ui = first->AddComponent<UISystem>();
        ui->_loadingScreenData = app::LoadScreenData("Loading");
        engine().EndBuild();
        home = std::dynamic_pointer_cast<TestScreen>(
            Run(ui->OpenScreenAsync(MakeScreenData("Home"), false, LoadingType::Default, false)));

        listeners.Add<SettingsChangedEvent>([this](const SettingsChangedEvent& e) {
            raised.push_back(e.SettingKey.Str() + "=" + e.SettingValue.Str());
        });
    }

    ~SettingsWorldTest() override {
        listeners.RemoveAll();
        if (userDatabase)
            userDatabase->Dispose();
        settingsService->Dispose();
        if (authentication->socket)
            authentication->socket->CloseAsync().Forget();
    }

    // Signs the player in, connects a socket and starts the player data service.
    void SignIn() {
        authentication->session = Run(client->AuthenticateDeviceAsync("settings-device"));
        authentication->socket = client->NewSocket();
        Run(authentication->socket->ConnectAsync(authentication->session, true, 30));
        auto account = std::make_shared<gameserver::Account>(
            Run(client->GetAccountAsync(authentication->session)));
        userDatabase =
            std::make_shared<UserDatabaseSystem>(client, authentication->session, account);
        locator().Register<IUserDatabaseService>(userDatabase);
    }

    // Opens the settings popup the way home does and lets its set-up run.
    std::shared_ptr<SettingsScreen> OpenSettings() {
        raised.clear();
        auto opening = ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Settings"), true, false},
                                           false, LoadingType::Default, true);
        return std::dynamic_pointer_cast<SettingsScreen>(Run(opening));
    }

    // Steps frames, letting the server's sockets deliver, until `done` (or ten frames).
    bool Settle(const std::function<bool()>& done = nullptr, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done && done())
                return true;
            Step();
            server->WaitForDelivery();
            if (!done && i >= 10)
                return true;
        }
        return done ? done() : true;
    }
    template <class T>
    T Run(const tasks::Task<T>& task) {
        if (!Settle([&] { return task.IsCompleted(); }))
            throw std::runtime_error("task did not complete");
        return task.Result();
    }

    // Every open screen of type S in the loaded scenes.
    template <class S>
    std::shared_ptr<S> Find() {
        for (const auto& scene : engine().scenes().loadedScenes())
            for (const auto& root : scene->GetRootGameObjects())
                if (auto screen = root->GetComponent<S>(); screen && !screen->IsDestroyed())
                    return screen;
        return nullptr;
    }
    // The scenes of the screen manager's history, oldest first.
    std::vector<std::string> History() const {
        std::vector<std::string> scenes;
        for (const auto& entry : ui->History())
            scenes.push_back(entry.Spec.Data ? entry.Spec.Data->SceneName() : "?");
        return scenes;
    }
    ::testing::AssertionResult Do(const ui::HeadlessResult& result) {
        if (result.ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.output;
    }
    static std::string Stored(std::string_view key) {
        return prefs::Preferences::Instance()->GetString(key, "<none>");
    }
    static void Store(std::string_view key, std::string_view value) {
        prefs::Preferences::Instance()->SetString(key, value);
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<gameserver::embedded::EmbeddedServer> server;
    std::shared_ptr<gameserver::IClient> client;
    std::string userId, rivalId;
    std::shared_ptr<SignedInAuthentication> authentication =
        std::make_shared<SignedInAuthentication>();
    std::shared_ptr<UserDatabaseSystem> userDatabase;
    std::shared_ptr<SettingsSystem> settingsService;
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<TestScreen> home;
    services::ListenerSet listeners;
    // SettingsChangedEvent as "key=value", in the order raised.
    std::vector<std::string> raised;
    // What happened, in order, as the tests note it.
    std::vector<std::string> order;
};

}  // namespace gorvane::testing
