/*
 * Covers the camera that draws into its own texture and the singleton that stays across scenes.
 * The first test runs the set-up with and without support for the preferred depth format and
 * follows the texture to the camera and the image. The second goes through the ways a singleton
 * instance comes about: made on demand, found by search, or refused because one exists.
 */
#include <gtest/gtest.h>

#include "Platform/Render2D/RenderTexture.h"
#include "Rendering/CameraDeaphRendering.h"
#include "Rendering/PersistentSceneSingleton.h"
#include "testing/Render2D/DeviceCapabilities.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

class OffscreenCameraTest : public testing::WorldTest {
protected:
    // The unsupported format is set through a free function and would outlast the test, so it is
    // reset here, even after a failed assertion.
    ~OffscreenCameraTest() override {
        render2d::SetUnsupportedDepthStencil(render2d::GraphicsFormat::None);
    }
};

TEST_F(OffscreenCameraTest, TheCardCameraDrawsIntoADepthStencilTextureShownByItsImage) {
    for (const bool float32Supported : {true, false}) {
        // Has to come before Setup, which picks the format: with the 32-bit float one unsupported
        // it falls back to 24-bit depth, also with 8 bits of stencil.
        render2d::SetUnsupportedDepthStencil(float32Supported
                                                 ? render2d::GraphicsFormat::None
                                                 : render2d::GraphicsFormat::D32_SFloat_S8_UInt);
        auto object = engine::GameObject::Create("CardCamera");
        auto rendering = object->AddComponent<CameraDeaphRendering>();
        // The image must be assigned before Setup, which hands it the new texture.
        rendering->_rawImageRender =
            engine::GameObject::Create("Image")->AddComponent<ui::RawImage>();
        rendering->Setup();
        auto texture = rendering->texture();
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_EQ(texture->width(), 512);
        EXPECT_EQ(texture->depth(), 4);
        EXPECT_EQ(texture->depthStencilFormat, float32Supported
                                                   ? render2d::GraphicsFormat::D32_SFloat_S8_UInt
                                                   : render2d::GraphicsFormat::D24_UNorm_S8_UInt);
        EXPECT_EQ(object->GetComponent<render2d::Camera>()->targetTexture, texture);
        EXPECT_EQ(rendering->_rawImageRender->texture(), texture);
        rendering->Setup();
        // The local pointer keeps the first texture alive, so the second cannot reuse its address
        // and seem equal.
        EXPECT_NE(rendering->texture(), texture) << "every set-up makes a new texture";
    }
}

class TestBench : public PersistentSceneSingleton<TestBench> {};

TEST_F(OffscreenCameraTest, ASingletonIsFoundOrMadeAndASecondCopyDestroysItself) {
    auto made = TestBench::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gameObject()->name(), "T");
    // Made on demand, it lives in the scene that survives scene changes, not in the active one.
    EXPECT_EQ(made->gameObject()->scene(), engine().scenes().dontDestroyOnLoadScene().get());
    EXPECT_EQ(TestBench::Instance(), made);

    auto second = engine::GameObject::Create("Second")->AddComponent<TestBench>();
    // The shared_ptr keeps the refused copy in memory, so its destroyed state can still be read.
    EXPECT_TRUE(second->IsDestroyed());
    // Removes the recorded instance, so that the search below is not answered by it.
    engine::GameObject::Destroy(made->gameObject());

    // Two copies in the scene, none recorded: the first found wins, the search logs once.
    engine().BeginBuild(engine().scenes().activeScene());
    auto a = engine::GameObject::Create("A")->AddComponent<TestBench>();
    auto b = engine::GameObject::Create("B")->AddComponent<TestBench>();
    // Asked before the build ends, while neither copy has recorded itself, so the instance has to
    // come from a search of the scene.
    EXPECT_EQ(TestBench::Instance(), a);
    EXPECT_TRUE(logs.Contains("There is more than one "));
    engine().EndBuild();
}

}  // namespace
}  // namespace gorvane
