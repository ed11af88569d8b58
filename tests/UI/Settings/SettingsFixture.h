#pragma once
// The player-data world (an embedded game server with the account handlers and the player data
// service) with a first scene holding the screen manager, the loading overlay and the
// device-settings service; a "Home" stand-in to open popups over and an "Authentication"
// stand-in for the login screen; the settings, coupon and report scenes; a rival account; a
// socket for the signed-in player; a recording audio service and a headless driver.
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
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"
#include "tests/Support/IdleAuthenticationService.h"
#include "tests/Support/ScreenTestKit.h"

namespace gorvane::testing {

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
    std::shared_ptr<gameserver::IClient> client;
    std::shared_ptr<gameserver::ISession> session;
    std::shared_ptr<gameserver::ISocket> socket;
    std::shared_ptr<gameserver::IClient> FetchUserClient() const override { return client; }
    std::shared_ptr<gameserver::ISession> FetchUserSession() const override { return session; }
    std::shared_ptr<gameserver::ISocket> FetchUserSocket() const override { return socket; }
};

class SettingsWorldTest : public ServerPlayerDataTest {
protected:
    SettingsWorldTest()
        : driver([this](float dt) {
              world().Frame(dt);
              server->WaitForDelivery();
          }) {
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
        settingsService->Dispose();
        if (authentication->socket)
            authentication->socket->CloseAsync().Forget();
    }

    // Signs the player in, starts the player data service and connects a socket.
    void SignIn() {
        StartServiceSettled();
        RegisterUserData(locator(), service);
        authentication->client = client;
        authentication->session = session;
        authentication->socket = client->NewSocket();
        Run(authentication->socket->ConnectAsync(session, true, 30));
    }

    // Opens the settings popup the way home does and lets its set-up run.
    std::shared_ptr<SettingsScreen> OpenSettings() {
        raised.clear();
        auto opening = ui->OpenScreenAsync(ScreenSpec{app::LoadScreenData("Settings"), true, false},
                                           false, LoadingType::Default, true);
        return std::dynamic_pointer_cast<SettingsScreen>(Run(opening));
    }

    // The first open screen of type S in the loaded scenes.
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
    static void StorePref(std::string_view key, std::string_view value) {
        prefs::Preferences::Instance()->SetString(key, value);
    }

    ui::HeadlessDriver driver;
    std::string rivalId;
    std::shared_ptr<SignedInAuthentication> authentication =
        std::make_shared<SignedInAuthentication>();
    std::shared_ptr<SettingsSystem> settingsService;
    std::shared_ptr<UISystem> ui;
    std::shared_ptr<TestScreen> home;
    // SettingsChangedEvent as "key=value", in the order raised.
    std::vector<std::string> raised;
    // What happened, in order, as the tests note it.
    std::vector<std::string> order;
};

}  // namespace gorvane::testing
