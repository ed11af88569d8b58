// Avatar ids to icons through the sample content.
#include <gtest/gtest.h>

#include "Platform/Content/ContentSystem.h"
#include "Platform/UI/Graphic.h"
#include "UI/Home/AvatarLoader.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane {
namespace {

// Installs the content system before any avatar is loaded and gives each test one image to bind
// to. The tests follow reference counts: an icon put on an image is held for that image's object,
// while an icon returned by a load is held by the caller.
class AvatarLoaderTest : public testing::WorldTest {
protected:
    AvatarLoaderTest() {
        content::ContentSystem::Install(content);
        image = engine::GameObject::Create("Avatar")->AddComponent<ui::Image>();
    }

    // Initialised before the constructor body runs, so it already exists when the body installs
    // it.
    std::shared_ptr<content::ContentSystem> content =
        content::ContentSystem::Create(content::ContentSettings::FromEnvironment());
    std::shared_ptr<ui::Image> image;
};

TEST_F(AvatarLoaderTest, AnIconBoundToTheImageLivesAsLongAsItsObject) {
    Await(AvatarLoader::SetAvatarDataAsync(image, "MaleTrainer_1"));
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->name(), "MaleTrainer_1_Icon");
    EXPECT_FALSE(content->IsLoaded("MaleTrainer_1")) << "the record is released";
    EXPECT_EQ(content->ReferenceCount("MaleTrainer_1_Icon"), 1);

    // Loading the same icon again adds a second reference, 1 + 1 = 2, which `owned` keeps.
    auto owned = Await(AvatarLoader::LoadAvatarDataAsync("MaleTrainer_1"));
    ASSERT_TRUE(owned);
    EXPECT_EQ(content->ReferenceCount("MaleTrainer_1_Icon"), 2);
    // Only the reference bound to the image goes with its object, so the count drops from 2 to 1
    // rather than to 0.
    engine::GameObject::Destroy(image->gameObject());
    Step();
    EXPECT_EQ(content->ReferenceCount("MaleTrainer_1_Icon"), 1)
        << "the answered icon stays the caller's";
}

TEST_F(AvatarLoaderTest, AMissingIdOrRecordIsLoggedAndLeavesTheImageAsItWas) {
    // A sprite set beforehand shows whether a failed load cleared or replaced the picture.
    auto shown = std::make_shared<engine::Sprite>("Shown", nullptr, engine::Rect{});
    image->SetSprite(shown);
    for (const char* id : {"", "NoSuchAvatar", "../catalog"}) {
        SCOPED_TRACE(id);
        logs.Clear();
        Await(AvatarLoader::SetAvatarDataAsync(image, id));
        EXPECT_EQ(image->sprite(), shown);
        EXPECT_EQ(Await(AvatarLoader::LoadAvatarDataAsync(id)), nullptr);
        // The empty id is reported with its own message; the other two reach the content system
        // and are named in its error.
        EXPECT_TRUE(
            logs.Contains(log::Level::Error, *id ? std::string("Failed to load asset '") + id + "'"
                                                 : "AvatarLoader: sourceId is null or empty"))
            << logs.Text();
        EXPECT_FALSE(content->IsLoaded(id));
    }
}

}  // namespace
}  // namespace gorvane
