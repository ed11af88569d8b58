/*
 * Runs a remote ContentSystem against a loopback HTTP server and checks how it downloads, caches,
 * shares, retries and cancels. The fixture writes a content folder with its catalogue, routes
 * /content/ to it and leaves a system in `content`. A test starts operations, waits for them with
 * AwaitReal or RunRealUntil, then compares what the handles say with two other witnesses: the
 * server's request counts and the files in the cache folder. Request counts accumulate over a
 * test, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Platform/Content/ContentAssets.h"
#include "Platform/Content/ContentSystem.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane::content {
namespace {

using namespace std::chrono_literals;
using http::LoopbackRequest;
using http::LoopbackResponse;
using testing::AtlasJson;

// Content served over HTTP on loopback: five atlases of a label, paced so that a download takes
// several frames, and one text outside the label.
class ContentRemoteTest : public testing::ContentTest {
protected:
    // The files and the catalogue are written before the system is made. totalBytes is summed from
    // the files on disk and can be compared with the catalogue's sizes because Add lists the true
    // size when no other contents are given.
    ContentRemoteTest() {
        for (int i = 0; i < 5; ++i) {
            std::vector<std::string> names;
            // Forty sprites make a file of roughly 1.7 KB, so each atlas takes two of the
            // 1024-byte chunks set below and has an intermediate state to observe.
            for (int n = 0; n < 40; ++n)
                names.push_back("Sprite" + std::to_string(i) + "_" + std::to_string(n));
            const std::string key = "AT_Part_0" + std::to_string(i);
            folder.Add(key, "SpriteAtlas", {"default", "MonsterSpriteAtlases"},
                       "atlases/" + key + ".json", AtlasJson(names));
            totalBytes += static_cast<std::int64_t>(
                std::filesystem::file_size(folder.root() / ("atlases/" + key + ".json")));
        }
        folder.Add("Notes", "TextAsset", {"other"}, "texts/notes.txt", "notes");
        folder.WriteCatalog();
        server.Route(
            "/content/", [this](const LoopbackRequest& request, LoopbackResponse& response) {
                // Drops the nine characters of "/content/", so "/content/texts/notes.txt" is read
                // from "texts/notes.txt" under the folder.
                http::LoopbackServer::ServeFile(folder.root(), request.path.substr(9), response);
                response.chunkSize = 1024;
                response.chunkDelay = 1ms;
                // The path is tested first, so requests for other files leave the flag set. The
                // exchange then clears it, so one response is cut halfway through its body and the
                // next request for that file gets it whole.
                if (request.path.ends_with("AT_Part_02.json") && dropNext.exchange(false))
                    response.dropAfter = response.body.size() / 2;
            });
        content = Make(true);
    }

    std::size_t FileRequests() const {
        return server.RequestCount() - server.RequestCount("/content/catalog.json");
    }

    std::int64_t totalBytes = 0;
    std::atomic<bool> dropNext{false};
};

TEST_F(ContentRemoteTest, DownloadReportsProgressAndFillsTheCacheOnce) {
    const std::vector<std::string> labels = {"MonsterSpriteAtlases"};
    auto size = content->GetDownloadSizeAsync(labels);
    EXPECT_EQ(AwaitReal(size), totalBytes);

    auto download = content->DownloadDependenciesAsync(labels);
    std::vector<float> seen;
    ASSERT_TRUE(RunRealUntil([&] {
        seen.push_back(download.PercentComplete());
        if (!download.IsDone()) {
            EXPECT_EQ(download.Status(), AsyncOperationStatus::None);
        }
        return download.IsDone();
    }));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(download.PercentComplete(), 1.0f);
    EXPECT_EQ(download.GetDownloadStatus().downloadedBytes, totalBytes);
    // Equal neighbours pass: progress may stand still but must not go back. The next check needs a
    // sample strictly between 0 and 1, which the server's slow chunks give time to see.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_EQ(FileRequests(), 5u);
    EXPECT_EQ(CachedFileCount(), 5u);
    EXPECT_TRUE(content->IsCached("AT_Part_04"));
    EXPECT_FALSE(content->IsCached("Notes"));
    // Status, progress and byte counts are read before this, because releasing a finished download
    // invalidates the handle.
    download.Release();
    EXPECT_FALSE(download.IsValid());

    // Everything is there: nothing to fetch, and a second download is done at once.
    EXPECT_EQ(AwaitReal(content->GetDownloadSizeAsync(labels)), 0);
    auto again = content->DownloadDependenciesAsync(labels);
    EXPECT_TRUE(again.IsDone());
    EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(FileRequests(), 5u);

    // Loads now come from the cache.
    auto atlas = AwaitReal(content->LoadAssetAsync<SpriteAtlas>("AT_Part_01").Task());
    EXPECT_TRUE(atlas->GetSprite("Sprite1_39"));
    EXPECT_EQ(FileRequests(), 5u);

    // Clearing the label's cache (or all of it) brings the size back.
    AwaitReal(content->ClearDependencyCacheAsync({"AT_Part_00"}));
    // Clearing by key removes one file, so the missing size is that of AT_Part_00 alone while the
    // other four stay cached.
    EXPECT_EQ(AwaitReal(content->GetDownloadSizeAsync(labels)),
              static_cast<std::int64_t>(content->catalog()->Find("AT_Part_00")->size));
    content->ClearCache();
    EXPECT_EQ(CachedFileCount(), 0u);
    EXPECT_EQ(AwaitReal(content->GetDownloadSizeAsync(labels)), totalBytes);
    EXPECT_EQ(AwaitReal(content->GetDownloadSizeAsync({"nothing-like-this"})), 0);
}

TEST_F(ContentRemoteTest, ADroppedConnectionFailsTheDownloadKeepsNothingPartialAndARetryCompletes) {
    dropNext = true;
    auto download = content->DownloadDependenciesAsync({"default"});
    ASSERT_TRUE(RunRealUntil([&] { return download.IsDone(); }));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    // An assertion rather than an expectation, since rethrow_exception must not be given a null
    // pointer.
    ASSERT_TRUE(download.OperationException());
    try {
        std::rethrow_exception(download.OperationException());
    } catch (const ContentException& e) {
        EXPECT_NE(std::string(e.what()).find("AT_Part_02"), std::string::npos) << e.what();
    }
    EXPECT_LT(download.PercentComplete(), 1.0f);
    EXPECT_THROW(download.Completion().Result(), ContentException);
    EXPECT_FALSE(content->IsCached("AT_Part_02"));
    EXPECT_TRUE(std::filesystem::is_empty(base / "cache" / "tmp"));  // nothing partial kept

    // How many atlases were stored before the failure depends on timing, as two downloads may run
    // at once, so the test counts them. With 00, 01 and 03 cached, for example, missing is 2 and
    // the retry must make exactly 2 requests.
    const std::size_t before = FileRequests();
    std::size_t missing = 0;
    for (int i = 0; i < 5; ++i)
        missing += content->IsCached("AT_Part_0" + std::to_string(i)) ? 0 : 1;
    const auto remaining = AwaitReal(content->GetDownloadSizeAsync({"default"}));
    EXPECT_GT(remaining, 0);
    auto retry = content->DownloadDependenciesAsync({"default"});
    ASSERT_TRUE(RunRealUntil([&] { return retry.IsDone(); }));
    EXPECT_EQ(retry.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(retry.GetDownloadStatus().totalBytes, remaining);
    EXPECT_EQ(AwaitReal(content->GetDownloadSizeAsync({"default"})), 0);
    EXPECT_EQ(CachedFileCount(), 5u);
    EXPECT_EQ(FileRequests() - before, missing);  // only what was missing
}

TEST_F(ContentRemoteTest, ConcurrentRequestsForOneKeyShareOneLoad) {
    auto first = content->LoadAssetAsync<SpriteAtlas>("AT_Part_03");
    auto second = content->LoadAssetAsync<SpriteAtlas>("AT_Part_03");
    auto tried = content->TryLoadAssetAsync<SpriteAtlas>("AT_Part_03");
    auto a = AwaitReal(first.Task());
    ASSERT_TRUE(RunRealUntil([&] { return second.IsDone() && tried.IsDone(); }));
    EXPECT_EQ(server.RequestCount("/content/atlases/AT_Part_03.json"), 1u);
    EXPECT_EQ(content->DecodeCount(), 1u);
    EXPECT_EQ(a, second.Result());
    EXPECT_EQ(a, tried.Result());
    // Each of the three unreleased handles holds its own reference, although the fetch and the
    // decode happened once.
    EXPECT_EQ(content->ReferenceCount("AT_Part_03"), 3);

    // A load and a download of the same file share its fetch too.
    auto load = content->LoadAssetAsync<SpriteAtlas>("AT_Part_04");
    auto download = content->DownloadDependenciesAsync({"AT_Part_04"});
    ASSERT_TRUE(RunRealUntil([&] { return load.IsDone() && download.IsDone(); }));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_EQ(server.RequestCount("/content/atlases/AT_Part_04.json"), 1u);
}

TEST_F(ContentRemoteTest, CorruptDownloadsFailAndCorruptCachedFilesAreFetchedAgain) {
    // The server's copy differs from what the catalogue says: the load fails, nothing is cached.
    std::ofstream(folder.root() / "texts/notes.txt") << "NOTES";  // same size, other bytes
    // The catalogue still lists the hash of "notes". "NOTES" is also five bytes long, so a size
    // check would pass and it takes the hash to tell them apart.
    auto bad = content->TryLoadAssetAsync<TextAsset>("Notes");
    ASSERT_TRUE(RunRealUntil([&] { return bad.IsDone(); }));
    EXPECT_EQ(bad.Status(), AsyncOperationStatus::Failed);
    try {
        std::rethrow_exception(bad.OperationException());
    } catch (const ContentException& e) {
        EXPECT_NE(std::string(e.what()).find("content hash"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(content->IsCached("Notes"));
    EXPECT_EQ(CachedFileCount(), 0u);

    // A cached file damaged on disk is noticed and fetched again.
    std::ofstream(folder.root() / "texts/notes.txt") << "notes";
    auto good = content->LoadAssetAsync<TextAsset>("Notes");
    EXPECT_EQ(AwaitReal(good.Task())->text(), "notes");
    // Released before the cached file is damaged, so that the next load has to go back to that
    // file instead of sharing an asset still held.
    good.Release();
    // Cached files lie directly in the cache folder under their content hash, not under their key.
    const auto cached = base / "cache" / content->catalog()->Find("Notes")->hash;
    std::ofstream(cached) << "XXXXX";  // same size, other bytes
    const auto requests = server.RequestCount("/content/texts/notes.txt");
    EXPECT_EQ(AwaitReal(content->LoadAssetAsync<TextAsset>("Notes").Task())->text(), "notes");
    EXPECT_EQ(server.RequestCount("/content/texts/notes.txt"), requests + 1);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "cached file of 'Notes' is corrupt"));
}

TEST_F(ContentRemoteTest, TheCataloguesCachedCopyServesWhenTheServerIsGone) {
    // Initialising online leaves a copy of the catalogue in the cache folder, which the later
    // systems find because Make gives them the same folder.
    AwaitReal(content->InitializeAsync());
    auto size = AwaitReal(content->GetDownloadSizeAsync({"default"}));
    content.reset();
    server.Stop();

    auto offline = Make(true);
    AwaitReal(offline->InitializeAsync());
    EXPECT_EQ(offline->catalog()->entries().size(), 6u);
    EXPECT_EQ(AwaitReal(offline->GetDownloadSizeAsync({"default"})), size);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "using the cached copy"));

    // Without a copy the initialisation fails, and a later call tries again.
    offline->ClearCache();
    // ClearCache removed the stored catalogue along with the content files, so this system finds
    // neither server nor copy.
    auto none = Make(true);
    auto init = none->InitializeAsync();
    ASSERT_TRUE(RunRealUntil([&] { return init.IsCompleted(); }));
    EXPECT_THROW(init.Result(), ContentCatalogException);
    EXPECT_FALSE(none->IsInitialized());
    // The load needs the catalogue first; that failure reaches the caller through the handle's
    // status.
    auto load = none->LoadAssetAsync<TextAsset>("Notes");
    ASSERT_TRUE(RunRealUntil([&] { return load.IsDone(); }));
    EXPECT_EQ(load.Status(), AsyncOperationStatus::Failed);
}

TEST_F(ContentRemoteTest, ReleasingARunningDownloadStopsIt) {
    auto download = content->DownloadDependenciesAsync({"default"});
    // A total above zero shows that the download has worked out what to fetch, so the release
    // below hits it midway.
    ASSERT_TRUE(RunRealUntil([&] { return download.GetDownloadStatus().totalBytes > 0; }));
    download.Release();
    ASSERT_TRUE(RunRealUntil([&] { return download.IsDone(); }));
    // A handle released while running can still be asked for its outcome. Cancellation shows as
    // Failed in Status, and Completion tells it apart from an error.
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    EXPECT_TRUE(download.Completion().IsCanceled());
    EXPECT_LT(FileRequests(), 6u);
}

}  // namespace
}  // namespace gorvane::content
