#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Backend/Systems/AuthenticationSystem.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Engine/World.h"
#include "Platform/GameServer/Embedded/EmbeddedServer.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/Tween/Tween.h"
#include "Rendering/Camera.h"
#include "Rendering/MainCamera.h"
#include "Server/Battle/BattleServer.h"
#include "Server/DefaultEmbeddedServer.h"
#include "UI/MonsterEditDna/AttributeEditor.h"
#include "app/NetworkServer.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

struct SomeSettings {
    int value = 0;
};

class WorldStateTest : public testing::WorldTest {};

// Two worlds in one process, one after the other: nothing process-wide passes from the first
// to the second.
TEST_F(WorldStateTest, TheProcessWideInstancesResetWithTheWorld) {
    auto preferences = prefs::Preferences::Instance();
    auto secure = prefs::SecureStore::Instance();
    data::SettingsRegistry::Shared().Register(std::make_shared<SomeSettings>());
    tween::TweenManager::Instance();
    std::shared_ptr<tween::TweenManager> tweens =
        tween::TweenManager::Existing();  // held: no reuse
    auto cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<Camera>();
    auto camera = cameraObject->AddComponent<MainCamera>();
    ASSERT_EQ(MainCamera::Instance(), camera);

    TeardownWorld();
    engine::World next;
    EXPECT_NE(prefs::Preferences::Instance(), preferences);
    EXPECT_NE(prefs::SecureStore::Instance(), secure);
    EXPECT_EQ(data::SettingsRegistry::Shared().Get<SomeSettings>(), nullptr);
    EXPECT_EQ(MainCamera::Instance(), nullptr);
    EXPECT_NE(&tween::TweenManager::Instance(), tweens.get());
}

// The same for what the composition and the game keep: the transport choice, the embedded
// server with its battles' seed, the effect templates, the network choice and the signals.
TEST_F(WorldStateTest, TheServerAndTheChoicesOfOneWorldAreNotTheNextOnes) {
    auto server = DefaultEmbeddedServer();
    ASSERT_TRUE(server);
    DefaultBattleServer()->SetSeed(7);
    AuthenticationSystem::SetTransportFactory(server->TransportFactory());
    RegisterVfxTemplate({"VFX_OnlyHere", [](engine::GameObject&) {}});
    std::string error;
    ASSERT_TRUE(app::UseNetworkServer("local", error)) << error;
    int heard = 0;
    auto listener = AttributeController::AttributeSelected().Add([&heard] { ++heard; });

    TeardownWorld();
    engine::World next;
    // No transport was chosen in this world, and its server is a new one.
    EXPECT_EQ(AuthenticationSystem::TransportFactory(), nullptr);
    auto nextServer = DefaultEmbeddedServer();
    ASSERT_TRUE(nextServer);
    EXPECT_NE(nextServer, server);
    EXPECT_NE(DefaultBattleServer()->NextSeed(), 7u);
    EXPECT_EQ(FindVfxTemplate("VFX_OnlyHere"), nullptr);
    EXPECT_FALSE(app::UsesNetworkServer());
    AttributeController::AttributeSelected().Invoke();
    EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace gorvane
