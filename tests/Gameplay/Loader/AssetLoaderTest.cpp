// The typed, caching loader, its service object and the tracker behind their progress, on a
// content folder (loads are read at a frame start, so a load takes at least one frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Backend/Events/CatalogueEvents.h"
#include "Gameplay/Loader/AssetLoader.h"
#include "Gameplay/Loader/AssetLoaderTracker.h"
#include "Gameplay/Loader/Loader.h"
#include "Platform/Content/ContentAssets.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane {
namespace {

using content::SpriteAtlas;
using testing::AtlasJson;

// Follows asset loads from the progress arithmetic up to label-driven unloading. The tracker turns
// started and loaded counts into a fraction, AssetLoader feeds it while sharing and caching loads
// by key, and Loader adds a configuration and reacts to unload events. The tests watch two sides
// at once: the loader's own map and progress, and the content system's reference and decode
// counts, which reveal duplicate loads or handles that were not released. A request has to be made
// before frames are run, because its waiting state is visible only until then.
TEST(AssetLoaderTrackerTest, GrowsFromZeroOrKeepsAFixedTotal) {
    struct Case {
        int total;
        int started;
        int loaded;
        float progress;
        bool done;
    };
    for (const Case& c : {
             Case{0, 0, 0, 1.0f, true},   // nothing asked for yet
             Case{0, 2, 0, 0.0f, false},  // growing: two started
             Case{0, 2, 1, 0.5f, false},
             Case{0, 2, 2, 1.0f, true},
             Case{4, 2, 1, 0.25f, false},  // fixed: starting adds nothing
             Case{4, 0, 4, 1.0f, true},
         }) {
        std::vector<float> reported;
        AssetLoaderTracker tracker(c.total, [&](float p) { reported.push_back(p); });
        for (int i = 0; i < c.started; ++i)
            tracker.AssetLoadStarted();
        for (int i = 0; i < c.loaded; ++i)
            tracker.AssetLoaded();
        EXPECT_FLOAT_EQ(tracker.GetLoadingProgress(), c.progress) << c.total << c.started;
        EXPECT_EQ(tracker.IsDone(), c.done) << c.total << c.started;
        // The callback runs once for a finished asset and not for a started one, so the number of
        // reports equals the loaded count.
        ASSERT_EQ(reported.size(), static_cast<std::size_t>(c.loaded));
        // Calling back() on an empty vector is undefined, so cases with nothing loaded skip this
        // check.
        if (c.loaded > 0) {
            EXPECT_FLOAT_EQ(reported.back(), c.progress);
        }
    }

    std::vector<float> reported;
    AssetLoaderTracker tracker(3, [&](float p) { reported.push_back(p); });
    // Disposing drops the callback and fixes the total at 0, so the late start and load below
    // change neither the reports nor the full progress.
    tracker.Dispose();
    tracker.AssetLoadStarted();
    tracker.AssetLoaded();
    EXPECT_TRUE(reported.empty()) << "the callback is dropped";
    EXPECT_EQ(tracker.TotalAssetsToLoad(), 0) << "fixed at 0: starting adds nothing";
    EXPECT_FLOAT_EQ(tracker.GetLoadingProgress(), 1.0f);
}

// Installs a small content folder with three loadable atlases and one catalog entry whose load
// fails until its file is written.
class AssetLoaderTest : public testing::ContentTest {
protected:
    AssetLoaderTest() {
        for (const char* key : {"AT_A", "AT_B", "AT_C"})
            folder.Add(key, "SpriteAtlas", {"default", "MonsterSpriteAtlases"},
                       std::string("atlases/") + key + ".json",
                       AtlasJson({std::string(key) + "_0"}));
        // Listed, but its file is not there (yet).
        folder.Add("AT_Late", "SpriteAtlas", {"default"}, "atlases/AT_Late.json", AtlasJson({"x"}));
        // Only the file goes; the key is still catalogued. That separates a failed load, which
        // throws, from an unknown key, which gives null.
        std::filesystem::remove(folder.root() / "atlases/AT_Late.json");
        folder.WriteCatalog();
        content = Make(false);
        content::ContentSystem::Install(content);
    }

    void WriteLateFile() {
        // The temporary stream closes at the end of the statement, so the file is fully written
        // before a test asks for the key again.
        std::ofstream(folder.root() / "atlases/AT_Late.json") << AtlasJson({"x"});
    }
};

TEST_F(AssetLoaderTest, ConcurrentRequestsForOneKeyShareOneLoadAndOneAsset) {
    auto loader = std::make_shared<AssetLoader<SpriteAtlas>>();
    auto first = loader->GetObjectAsync("AT_A");
    auto second = loader->GetObjectAsync("AT_A");
    EXPECT_FALSE(first.IsCompleted());
    EXPECT_TRUE(loader->IsLoading("AT_A"));
    // The tracker counts requests, not real loads: two callers for one key make a total of 2, and
    // the single decode later finishes both.
    EXPECT_EQ(loader->Tracker().TotalAssetsToLoad(), 2);
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 0.0f);

    auto a = Await(first);
    auto b = Await(second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->GetSprite("AT_A_0"));
    EXPECT_EQ(content->ReferenceCount("AT_A"), 1) << "one load, one handle";
    EXPECT_EQ(content->DecodeCount(), 1u);
    EXPECT_EQ(loader->Tracker().LoadedAssetsCount(), 2);
    EXPECT_FALSE(loader->IsLoading("AT_A"));
    ASSERT_EQ(loader->FetchObjects().size(), 1u);
    EXPECT_EQ(loader->FetchObjects().at("AT_A"), a);

    // Served from the map at once; the progress does not move.
    auto third = loader->GetObjectAsync("AT_A");
    // A cached asset needs no frame, so the task is complete on return and the request is not
    // added to the tracker's total.
    ASSERT_TRUE(third.IsCompleted());
    EXPECT_EQ(third.Result(), a);
    EXPECT_EQ(loader->Tracker().TotalAssetsToLoad(), 2);
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 1.0f);

    // Preloading starts every key at once.
    Await(loader->PreLoadKeysAsync({"AT_B", "AT_C", "AT_A"}));
    EXPECT_EQ(loader->FetchObjects().size(), 3u);
    // AT_A came from the map, so only AT_B and AT_C add to the one earlier decode.
    EXPECT_EQ(content->DecodeCount(), 3u);

    loader->Dispose();
    EXPECT_TRUE(loader->FetchObjects().empty());
    for (const char* key : {"AT_A", "AT_B", "AT_C"})
        EXPECT_EQ(content->ReferenceCount(key), 0) << key;
}

TEST_F(AssetLoaderTest, AnUnknownKeyStaysNullButAFailedLoadIsTriedAgain) {
    auto loader = std::make_shared<AssetLoader<SpriteAtlas>>();
    EXPECT_EQ(Await(loader->GetObjectAsync("AT_Nowhere")), nullptr);
    auto again = loader->GetObjectAsync("AT_Nowhere");
    ASSERT_TRUE(again.IsCompleted()) << "the null is kept like an asset";
    EXPECT_EQ(again.Result(), nullptr);

    auto failed = loader->GetObjectAsync("AT_Late");
    // Frames are run by hand here so that the failure stays in the task until Result rethrows it
    // below.
    ASSERT_TRUE(RunUntil([&] { return failed.IsCompleted(); }));
    EXPECT_THROW(failed.Result(), content::ContentException);
    EXPECT_EQ(loader->FetchObjects().count("AT_Late"), 0u) << "a failure keeps nothing";
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 1.0f) << "a failed load has ended too";

    WriteLateFile();
    // Since the failure left no entry in the map, this request starts a new load and finds the
    // file. A stored null would have hidden it.
    auto late = Await(loader->GetObjectAsync("AT_Late"));
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->GetSprite("x"));
}

TEST_F(AssetLoaderTest, ARequestWaitingWhenTheLoaderIsDisposedGetsNullAndStoresNothing) {
    auto loader = std::make_shared<AssetLoader<SpriteAtlas>>();
    auto first = loader->GetObjectAsync("AT_B");
    auto second = loader->GetObjectAsync("AT_B");
    // No frame has run yet, so both requests are still waiting when the loader is disposed. They
    // must end with null, and the handle must not outlive them.
    loader->Dispose();
    EXPECT_EQ(Await(first), nullptr);
    EXPECT_EQ(Await(second), nullptr);
    EXPECT_TRUE(loader->FetchObjects().empty());
    EXPECT_EQ(content->ReferenceCount("AT_B"), 0);

    // Still usable.
    EXPECT_TRUE(Await(loader->GetObjectAsync("AT_B")));
    EXPECT_EQ(content->ReferenceCount("AT_B"), 1);
}

TEST_F(AssetLoaderTest, ALoaderCountsItsLoadsAndLoadsAgainAfterAnUnload) {
    auto loader = Loader<SpriteAtlas>::Create();
    EXPECT_TRUE(logs.Contains(log::Level::Info, "Loader for type SpriteAtlas Created"));
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 1.0f) << "nothing started yet";
    auto load = loader->GetObjectAsync("AT_A");
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 0.0f);
    auto atlas = Await(load);
    ASSERT_TRUE(atlas);
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 1.0f);
    EXPECT_EQ(content->ReferenceCount("AT_A"), 1);

    // Unloading releases the handle but does not end the loader, so the next request has to take a
    // new one.
    loader->UnloadAssets();
    EXPECT_EQ(content->ReferenceCount("AT_A"), 0);
    EXPECT_TRUE(Await(loader->GetObjectAsync("AT_A"))) << "it loads again";
    EXPECT_EQ(content->ReferenceCount("AT_A"), 1);
    EXPECT_FLOAT_EQ(loader->GetLoadingProgress(), 1.0f) << "the tracker was left at a fixed 0";

    loader->Dispose();
    EXPECT_EQ(content->ReferenceCount("AT_A"), 0);
    // Disposing must also remove the unload listener, or the bus would keep calling a finished
    // loader.
    EXPECT_EQ(bus().ListenerCount<UnloadAssetsEvent>(), 0u);
}

TEST_F(AssetLoaderTest, PreloadingNeedsAConfigurationAndAnUnloadEventNamingItsLabel) {
    auto loader = Loader<SpriteAtlas>::Create();
    auto missing = loader->PreLoadConfiguredAssets();
    // Without a configuration the task is complete at once and carries the logic_error, so the
    // call itself does not throw.
    ASSERT_TRUE(missing.IsCompleted());
    EXPECT_THROW(missing.Result(), std::logic_error);

    auto config = std::make_shared<AssetPreLoaderConfig>();
    config->AssetLabelReference = content::AssetLabelReference("MonsterSpriteAtlases");
    config->AssetKeys = {"AT_A", "AT_B"};
    loader->Config(config);
    Await(loader->PreLoadConfiguredAssets());
    // The configured keys decide what is loaded, not the label: AT_C carries the same label but
    // stays out.
    EXPECT_EQ(loader->AssetLoader->FetchObjects().size(), 2u);

    // An empty list matches nothing, and "Monster" is only a prefix of the configured label.
    // "default" is a label of the atlases too, but the loader compares with the label in its
    // configuration.
    for (const auto& labels :
         {std::vector<std::string>{}, std::vector<std::string>{"default", "Monster"}}) {
        bus().Invoke(UnloadAssetsEvent{labels});
        EXPECT_EQ(content->ReferenceCount("AT_A"), 1) << "another label leaves it loaded";
    }
    // One matching label among several is enough to release both preloaded atlases.
    bus().Invoke(UnloadAssetsEvent{{"other", "MonsterSpriteAtlases"}});
    EXPECT_EQ(content->ReferenceCount("AT_A"), 0);
    EXPECT_EQ(content->ReferenceCount("AT_B"), 0);
    EXPECT_TRUE(loader->AssetLoader->FetchObjects().empty());
    loader->Dispose();
}

}  // namespace
}  // namespace gorvane
