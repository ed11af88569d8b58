#include <gtest/gtest.h>

#include <memory>

#include "Platform/Data/SettingsRegistry.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Prefs/SecureStore.h"
#include "Platform/Tween/Tween.h"
#include "Rendering/Camera.h"
#include "Rendering/MainCamera.h"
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

}  // namespace
}  // namespace gorvane
