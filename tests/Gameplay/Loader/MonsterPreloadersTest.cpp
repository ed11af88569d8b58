// The scene-placed monster preloaders: registration, preload progress, the preloaded assets,
// failures and release.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Gameplay/Loader/MonsterMaterialLoader.h"
#include "Gameplay/Loader/MonsterSpriteAtlasPreloader.h"
#include "Platform/Content/ContentAssets.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane {
namespace {

using testing::AtlasJson;

// Drives two monster preloaders through their life as scene components: placed with a list of
// keys, found through the locator, preloaded over several frames, read, and destroyed. Each has
// its own configuration and holds its own content handles, so ending one must not disturb the
// other. Reference counts in the content system show when assets are held and released. The
// configuration has to be in place before a preload starts, and the results are read after its
// task completes.
const char* const kMaterial = R"({"shader": "MonsterColor", "floats": {"_Divider": 2}})";

class MonsterPreloadersTest : public testing::ContentTest {
protected:
    MonsterPreloadersTest() {
        // Each atlas holds one sprite named after its key, so a test can tell that a key was given
        // its own atlas.
        for (const char* key : {"AT_A", "AT_B", "AT_C"})
            folder.Add(key, "SpriteAtlas", {"MonsterSpriteAtlases"},
                       std::string("atlases/") + key + ".json", AtlasJson({key}));
        for (const char* key : {"MonColorMat", "MM_L"})
            folder.Add(key, "Material", {"MonsterMaterials"},
                       std::string("materials/") + key + ".json", kMaterial);
        folder.Add("AT_Late", "SpriteAtlas", {"MonsterSpriteAtlases"}, "atlases/AT_Late.json",
                   AtlasJson({"x"}));
        // The key stays in the catalog without a file, which makes a preload that includes it fail
        // until a test writes the file.
        std::filesystem::remove(folder.root() / "atlases/AT_Late.json");
        folder.WriteCatalog();
        content = Make(false);
        content::ContentSystem::Install(content);
    }

    static std::shared_ptr<AssetPreLoaderConfig> Config(std::vector<std::string> keys) {
        auto config = std::make_shared<AssetPreLoaderConfig>();
        config->AssetKeys = std::move(keys);
        return config;
    }

    // Builds the object as a scene would: the component is added and configured between BeginBuild
    // and EndBuild, so its keys are set by the time the build ends.
    template <class P>
    std::shared_ptr<P> Place(std::vector<std::string> keys) {
        std::shared_ptr<engine::GameObject> object =
            engine::GameObject::Create(services::TypeNameOf<P>());
        engine().BeginBuild(engine().scenes().activeScene());
        auto preloader = object->AddComponent<P>();
        preloader->_assetPreLoaderConfig = Config(std::move(keys));
        engine().EndBuild();
        return preloader;
    }
};

TEST_F(MonsterPreloadersTest, EachRegistersWhenCreatedPreloadsItsKeysAndReleasesThemWhenDestroyed) {
    auto atlases = Place<MonsterSpriteAtlasPreloader>({"AT_C", "AT_A", "AT_B"});
    auto materials = Place<MonsterMaterialLoader>({"MonColorMat", "MM_L"});
    // The component is cast to the interface before comparing, because a base part may lie at
    // another address than the whole object.
    EXPECT_EQ(locator().Get<IMonsterSpriteAtlasLoader>().get(),
              static_cast<IMonsterSpriteAtlasLoader*>(atlases.get()));
    EXPECT_EQ(locator().Get<IMonsterMaterialLoader>().get(),
              static_cast<IMonsterMaterialLoader*>(materials.get()));
    EXPECT_FLOAT_EQ(atlases->GetLoadingProgress(), 0.0f) << "no preload has reported yet";

    auto atlasLoad = atlases->PreLoadConfiguredAssets();
    auto materialLoad = materials->PreLoadConfiguredAssets();
    std::vector<float> seen;
    ASSERT_TRUE(RunUntil([&] {
        // Progress is sampled whenever the condition is checked. The sorted check below then
        // proves that it never went backwards between samples.
        seen.push_back(atlases->GetLoadingProgress());
        return atlasLoad.IsCompleted() && materialLoad.IsCompleted();
    }));
    // Completion alone does not mean success; Result rethrows a failure that the loop would have
    // passed over.
    atlasLoad.Result();
    materialLoad.Result();
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(atlases->GetLoadingProgress(), 1.0f);
    EXPECT_FLOAT_EQ(materials->GetLoadingProgress(), 1.0f);

    auto map = atlases->FetchObjects();
    std::vector<std::string> order;
    for (const auto& [key, atlas] : map) {
        order.push_back(key);
        ASSERT_TRUE(atlas) << key;
        EXPECT_TRUE(atlas->GetSprite(key)) << key;
    }
    // The map keeps the order of the configured keys, C, A, B here, and neither sorts them nor
    // follows the order in which loads end.
    EXPECT_EQ(order, (std::vector<std::string>{"AT_C", "AT_A", "AT_B"}));
    auto mats = materials->FetchObjects();
    ASSERT_TRUE(mats.at("MonColorMat"));
    EXPECT_EQ(mats.at("MonColorMat")->shaderName(), "MonsterColor");

    // Config and UnloadAssets leave the preloaded assets alone.
    atlases->Config(Config({"AT_A"}));
    atlases->UnloadAssets();
    // AT_C is missing from the new configuration, and yet its handle stays after both calls. Only
    // destroying the object releases it.
    EXPECT_EQ(content->ReferenceCount("AT_C"), 1);

    engine::GameObject::Destroy(atlases->gameObject());
    EXPECT_EQ(locator().Get<IMonsterSpriteAtlasLoader>(), nullptr);
    for (const char* key : {"AT_A", "AT_B", "AT_C"})
        EXPECT_EQ(content->ReferenceCount(key), 0) << key;
    EXPECT_EQ(content->ReferenceCount("MonColorMat"), 1) << "the other preloader keeps its own";
    engine::GameObject::Destroy(materials->gameObject());
    EXPECT_EQ(locator().Get<IMonsterMaterialLoader>(), nullptr);
    EXPECT_EQ(content->ReferenceCount("MonColorMat"), 0);
}

TEST_F(MonsterPreloadersTest, AFailedPreloadFailsAndARetryLoadsAfresh) {
    auto atlases = Place<MonsterSpriteAtlasPreloader>({"AT_A", "AT_Late"});
    auto first = atlases->PreLoadConfiguredAssets();
    ASSERT_TRUE(RunUntil([&] { return first.IsCompleted(); }));
    EXPECT_THROW(first.Result(), content::ContentException);
    // AT_A exists and could be loaded, but its handle must be given back when AT_Late fails;
    // otherwise the retry would add a second one.
    EXPECT_EQ(content->ReferenceCount("AT_A"), 0) << "a failed preload holds nothing";

    std::ofstream(folder.root() / "atlases/AT_Late.json") << AtlasJson({"x"});
    Await(atlases->PreLoadConfiguredAssets());
    EXPECT_TRUE(atlases->FetchObjects().at("AT_Late"));
    EXPECT_FLOAT_EQ(atlases->GetLoadingProgress(), 1.0f);
}

TEST_F(MonsterPreloadersTest, AKeyConfiguredTwiceCannotBeHandedOut) {
    auto atlases = Place<MonsterSpriteAtlasPreloader>({"AT_A", "AT_B", "AT_A"});
    Await(atlases->PreLoadConfiguredAssets());
    EXPECT_EQ(content->ReferenceCount("AT_A"), 1) << "preloaded once";
    // The repeated key takes only one handle during the preload. The conflict appears when the
    // result map is built, since it cannot hold AT_A twice.
    EXPECT_THROW(atlases->FetchObjects(), std::invalid_argument);
}

}  // namespace
}  // namespace gorvane
