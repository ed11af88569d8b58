// Camera shakes from effect objects.
#include <gtest/gtest.h>

#include "Gameplay/VFX/ObjectPools.h"
#include "Gameplay/VFX/VfxBehaviorController.h"
#include "Gameplay/VFX/VfxContent.h"
#include "Platform/Tween/Tweens.h"
#include "Rendering/CameraVFX.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class CameraEffectsTest : public testing::WorldTest {
protected:
    std::shared_ptr<CameraVFX> MakeCamera() {
        auto object = engine::GameObject::Create("Main Camera");
        // Set before CameraVFX is added, because the test expects this position as the recorded
        // original one.
        object->transform().localPosition = {0, 0, -10};
        object->AddComponent<Camera>();
        return object->AddComponent<CameraVFX>();
    }
    static engine::Prefab ShakingTemplate() {
        VfxTemplateSettings settings{.name = "VFX_Shake", .destroyTime = 0.5f};
        settings.cameraShake = true;
        return MakeVfxTemplate(settings, AddCameraShakeCallback);
    }
};

TEST_F(CameraEffectsTest, ACameraShakeCallbackShakesTheLastEnabledCameraOnEveryActivation) {
    // Both cameras are enabled, and the one made last becomes the instance, so this one must stay
    // still throughout.
    auto older = MakeCamera();
    auto shaker = MakeCamera();
    EXPECT_EQ(CameraVFX::instance(), shaker);
    EXPECT_EQ(CameraVFX::originalPos(), (engine::Vector3{0, 0, -10}));
    EXPECT_NE(CameraVFX::camera(), nullptr);

    auto parent = engine::GameObject::Create("Pools");
    auto pool = CustomObjectPool<VfxBehaviorController>::Create(ShakingTemplate(), parent);
    EXPECT_EQ(tween::ActiveCount(), 0u) << "an inactive pooled object shakes nothing";
    auto a = pool->Get();
    auto b = pool->Get();
    a->gameObject()->SetActive(true);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(tween::ActiveCount(), 2u) << "two activations in one frame start two shakes";
    EXPECT_FALSE(tween::IsTweening(*older->gameObject()));
    // Runs past the destroyTime of 0.5 seconds: both objects are back in the pool by then and both
    // shakes have ended.
    StepSeconds(0.6);
    EXPECT_EQ(pool->CountInactive(), 2u);
    EXPECT_EQ(tween::ActiveCount(), 0u);

    // Both objects are idle again, so the pool hands out one that has already shaken the camera
    // once.
    auto again = pool->Get();
    again->gameObject()->SetActive(true);
    EXPECT_TRUE(tween::IsTweening(*shaker->gameObject())) << "a reused object shakes again";
}

TEST_F(CameraEffectsTest, WithoutACameraTheCallbackDoesNothing) {
    EXPECT_EQ(CameraVFX::instance(), nullptr);
    auto object = engine::GameObject::Create("Effect");
    // Turned off before the callback is added, so that switching it on below is a real activation
    // with the callback in place.
    object->SetActive(false);
    AddCameraShakeCallback(*object);
    object->SetActive(true);
    // Without a CameraVFX instance the activation must pass without an exception and without
    // starting a tween.
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

}  // namespace
}  // namespace gorvane
