/*
 * Checks how the main camera is found across scene loads and how it turns world points into
 * pixels. The fixture registers two scenes that each build one camera object, and Load waits until
 * a scene is ready before a test asks for the instance. The projection test then moves one camera
 * through a screen and a texture target to compare known points.
 */
#include <gtest/gtest.h>

#include "Rendering/MainCamera.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class MainCameraTest : public testing::WorldTest {
protected:
    MainCameraTest() {
        for (const char* name : {"BattleA", "BattleB"}) {
            // The builder runs when the scene is loaded, so no camera exists before the first
            // Load. It also fills _camera by hand, which the canvas and projection test reads.
            engine().scenes().Register(name, [](engine::Scene&) {
                auto object = engine::GameObject::Create("Main Camera");
                auto main = object->AddComponent<MainCamera>();
                main->_camera = object->AddComponent<Camera>();
            });
        }
    }
    std::shared_ptr<engine::Scene> Load(const std::string& name) {
        auto op = engine().scenes().LoadSceneAsync(name);
        // The scene is read from the operation only after completion.
        Await(op->Completion());
        return op->scene();
    }
};

TEST_F(MainCameraTest, InstanceIsSearchedAgainOnceTheCachedCameraIsGone) {
    EXPECT_EQ(MainCamera::Instance(), nullptr);
    auto first = Load("BattleA");
    auto a = MainCamera::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->gameObject()->scene(), first.get());
    EXPECT_EQ(MainCamera::Instance(), a) << "cached";

    // The local pointer still holds the old component, so the new one cannot share its address and
    // the comparison below is meaningful.
    engine().scenes().UnloadSceneAsync(first);
    auto second = Load("BattleB");
    auto b = MainCamera::Instance();
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->gameObject()->scene(), second.get());
}

TEST_F(MainCameraTest, InactiveCamerasAreNotFound) {
    auto scene = Load("BattleA");
    scene->GetRootGameObjects()[0]->SetActive(false);
    EXPECT_EQ(MainCamera::Instance(), nullptr);
}

TEST_F(MainCameraTest, SetsUpCanvasesAndProjectsWorldPoints) {
    Load("BattleA");
    auto main = MainCamera::Instance();
    auto canvasObject = engine::GameObject::Create("Canvas");
    auto canvas = canvasObject->AddComponent<ui::Canvas>();
    main->SetupCanvas(canvas);
    EXPECT_EQ(canvas->worldCamera(), std::static_pointer_cast<engine::Object>(main->_camera));

    engine().screen().SetResolution(1600, 900, false);
    // Half the visible height is 5 units, and at 1600 by 900 half the width is 5 * 16 / 9, about
    // 8.89.
    main->_camera->orthographicSize = 5;
    main->gameObject()->transform().localPosition = {10, 0, -10};
    const auto centre = main->WorldToScreenPoint({10, 0, 0});
    EXPECT_FLOAT_EQ(centre.x, 800);
    EXPECT_FLOAT_EQ(centre.y, 450);
    // The z result is the distance in front of the camera: 0 - (-10) = 10.
    EXPECT_FLOAT_EQ(centre.z, 10);
    const auto corner = main->WorldToScreenPoint({10 + 5 * 16.0f / 9.0f, 5, 0});
    EXPECT_NEAR(corner.x, 1600, 1e-3);
    EXPECT_NEAR(corner.y, 900, 1e-3);

    // The texture now replaces the screen as the target. Being square, it makes half the width 5
    // as well, so x = 10 + 5 lies on the right edge at pixel 512.
    main->_camera->targetTexture = std::make_shared<render2d::RenderTexture>(512, 512, 24);
    const auto onTexture = main->WorldToScreenPoint({15, 5, 0});
    EXPECT_NEAR(onTexture.x, 512, 1e-3);
    EXPECT_NEAR(onTexture.y, 512, 1e-3);
}

}  // namespace
}  // namespace gorvane
