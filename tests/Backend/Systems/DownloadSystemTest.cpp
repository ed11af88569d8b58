// The start-of-session download against content served over HTTP on loopback: progress, the
// version stored only after a complete download, the cache rule, and an interrupted download.
#include <gtest/gtest.h>

#include <atomic>

#include "Backend/Events/DownloadEvents.h"
#include "Backend/Systems/DownloadSystem.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"
#include "tests/Platform/Content/ContentTestSupport.h"

namespace gorvane {
namespace {

using namespace std::chrono_literals;
using http::LoopbackRequest;
using http::LoopbackResponse;
using testing::AtlasJson;

// The version the running application reports; the service compares it with the stored
// "LastVersion".
constexpr const char* kVersion = "2.0.0";

// Puts four small atlases on a loopback server and records the service's events. Tests compare the
// cache, the stored version and the number of file requests before and after a download.
class DownloadSystemTest : public testing::ContentTest {
protected:
    DownloadSystemTest() {
        for (int i = 0; i < 4; ++i) {
            std::vector<std::string> names;
            for (int n = 0; n < 40; ++n)
                names.push_back("Sprite" + std::to_string(i) + "_" + std::to_string(n));
            const std::string key = "AT_Part_0" + std::to_string(i);
            // Both labels cover the same four files: Download asks for "MonsterSpriteAtlases",
            // while FetchEverything fills the cache through "default" without the service.
            folder.Add(key, "SpriteAtlas", {"default", "MonsterSpriteAtlases"},
                       "atlases/" + key + ".json", AtlasJson(names));
        }
        folder.WriteCatalog();
        server.Route(
            "/content/", [this](const LoopbackRequest& request, LoopbackResponse& response) {
                // The 9 characters of "/content/" are cut off, so
                // "/content/atlases/AT_Part_02.json" is served from "atlases/AT_Part_02.json" in
                // the folder.
                http::LoopbackServer::ServeFile(folder.root(), request.path.substr(9), response);
                // Small, delayed chunks stretch the transfer over many polls, so that values
                // between 0 and 1 can be observed.
                response.chunkSize = 1024;
                response.chunkDelay = 1ms;
                // The name is tested first, so requests for other files leave the flag alone. The
                // exchange then lets exactly one request be cut off halfway, and a retry gets the
                // whole file.
                if (request.path.ends_with("AT_Part_02.json") && dropNext.exchange(false))
                    response.dropAfter = response.body.size() / 2;
            });
        content = Make(true);
        content::ContentSystem::Install(content);
        engine().application().version = kVersion;
        service = std::make_shared<DownloadSystem>();
        listeners.Add<CheckUpdateEvent>(
            [this](const CheckUpdateEvent& e) { updates.push_back(e.HasUpdateAvailable); });
        listeners.Add<FinishDownloadEvent>([this](const FinishDownloadEvent&) { ++finished; });
    }
    // Members are destroyed in reverse order, so updates would go before listeners. Removing the
    // listeners first keeps an event from reaching a destroyed vector.
    ~DownloadSystemTest() override { listeners.RemoveAll(); }

    std::size_t FileRequests() const {
        // Catalogue requests are left out, so the difference between two readings is the number of
        // content files fetched.
        return server.RequestCount() - server.RequestCount("/content/catalog.json");
    }
    static std::shared_ptr<prefs::Preferences> Prefs() { return prefs::Preferences::Instance(); }
    // Runs a download to its end; gives its failure's message ("" when it succeeded).
    std::string Download(std::vector<float>* seen = nullptr) {
        auto task = service->DownloadAsync({"MonsterSpriteAtlases"});
        EXPECT_TRUE(RunRealUntil([&] {
            // A sample is taken before completion is tested, so the last one can belong to the
            // poll in which the task had already ended.
            if (seen)
                seen->push_back(service->FetchDownloadPercentComplete());
            return task.IsCompleted();
        }));
        try {
            // Result() rethrows the task's failure, which is how an interrupted download reaches
            // the catch below.
            task.Result();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    void FetchEverything() {
        auto download = content->DownloadDependenciesAsync({"default"});
        ASSERT_TRUE(RunRealUntil([&] { return download.IsDone(); }));
        download.Release();
    }

    std::atomic<bool> dropNext{false};
    std::shared_ptr<DownloadSystem> service;
    services::ListenerSet listeners;
    std::vector<bool> updates;
    int finished = 0;
};

TEST_F(DownloadSystemTest, AFirstCompleteDownloadShowsItsProgressAndStoresTheVersion) {
    EXPECT_FLOAT_EQ(service->FetchDownloadPercentComplete(), 0.0f) << "no download yet";
    EXPECT_FALSE(service->IsDownloadDone());
    std::vector<float> seen;
    EXPECT_EQ(Download(&seen), "");
    EXPECT_EQ(updates, std::vector<bool>{true});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Prefs()->GetString("LastVersion"), kVersion);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }))
        << "the progress moved through the download";
    // The last sample may come after the handle was released, when the progress reads 0 again, and
    // would break the rising order.
    std::vector<float> during(seen.begin(), seen.end() - 1);
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    EXPECT_FLOAT_EQ(service->FetchDownloadPercentComplete(), 0.0f) << "the handle was released";
    EXPECT_FALSE(service->IsDownloadDone());
    EXPECT_EQ(CachedFileCount(), 4u);
    EXPECT_TRUE(logs.Contains(log::Level::Info,
                              "file: DownloadSystem:86 CheckDownloadSizeAsync ~ getDownloadSize "));
    EXPECT_TRUE(logs.Contains(log::Level::Info, "file: DownloadSystem:125 ~ finishDownloadEvent"));
}

TEST_F(DownloadSystemTest, TheCacheIsClearedOnlyWhenAStoredVersionDiffers) {
    struct Case {
        const char* stored;  // nullptr: never stored
        bool cleared;
    };
    // With a full cache, no stored version or an equal one leaves the files alone and causes 0
    // requests. "1.9.0" differs from "2.0.0", so the cache is cleared and all 4 files are
    // requested.
    for (const Case& c : {Case{nullptr, false}, Case{kVersion, false}, Case{"1.9.0", true}}) {
        FetchEverything();
        if (c.stored)
            Prefs()->SetString("LastVersion", c.stored);
        else
            Prefs()->DeleteKey("LastVersion");
        updates.clear();
        finished = 0;
        // Read after the cache has been filled, so those requests do not count towards the
        // download under test.
        const std::size_t before = FileRequests();

        EXPECT_EQ(Download(), "");
        EXPECT_EQ(finished, 1);
        // The update flag says whether there is anything to download, not whether a version is
        // stored: the first-download test has no version either, yet gets true because its cache
        // is empty.
        EXPECT_EQ(updates, std::vector<bool>{c.cleared}) << (c.stored ? c.stored : "none");
        EXPECT_EQ(FileRequests() - before, c.cleared ? 4u : 0u)
            << "a cleared cache is fetched again";
        if (c.cleared)
            EXPECT_EQ(Prefs()->GetString("LastVersion"), kVersion);
        else if (c.stored)
            EXPECT_EQ(Prefs()->GetString("LastVersion"), c.stored);
        else
            EXPECT_FALSE(Prefs()->HasKey("LastVersion")) << "nothing to download stores nothing";
        EXPECT_EQ(CachedFileCount(), 4u);
    }
}

TEST_F(DownloadSystemTest, AnInterruptedDownloadStoresNothingAnnouncesNothingAndARetryCompletes) {
    dropNext = true;
    const std::string failure = Download();
    EXPECT_NE(failure.find("AT_Part_02"), std::string::npos) << failure;
    EXPECT_EQ(updates, std::vector<bool>{true});
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(Prefs()->HasKey("LastVersion"));
    EXPECT_FLOAT_EQ(service->FetchDownloadPercentComplete(), 0.0f);
    EXPECT_FALSE(content->IsCached("AT_Part_02"));

    const std::size_t before = FileRequests();
    // How many of the other atlases arrived before the break depends on timing, so the missing
    // ones are counted instead of assumed. If only AT_Part_02 is absent, the retry may make just
    // one request.
    std::size_t missing = 0;
    for (int i = 0; i < 4; ++i)
        missing += content->IsCached("AT_Part_0" + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(Download(), "");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Prefs()->GetString("LastVersion"), kVersion);
    EXPECT_EQ(FileRequests() - before, missing) << "the retry fetches only what is missing";
}

TEST_F(DownloadSystemTest, OnlyTheServiceRaisesItsEventsUntilItIsDisposed) {
    // While the service holds the lock, an event raised by anyone else is refused and reaches no
    // listener, so the counter stays at 0.
    EXPECT_EQ(bus().Invoke(FinishDownloadEvent{}), services::RaiseResult::RefusedLocked);
    EXPECT_EQ(bus().Invoke(CheckUpdateEvent{true}), services::RaiseResult::RefusedLocked);
    EXPECT_EQ(finished, 0);

    service->Dispose();
    EXPECT_TRUE(service->IsDisposed());
    EXPECT_FALSE(bus().IsLocked<FinishDownloadEvent>());
    EXPECT_FALSE(bus().IsLocked<CheckUpdateEvent>());
    // Its going ends no one else's listeners: the test's own stay until it ends them.
    EXPECT_EQ(bus().ListenerCount<FinishDownloadEvent>(), 1u);
    EXPECT_EQ(bus().ListenerCount<CheckUpdateEvent>(), 1u);
    listeners.RemoveAll();
    EXPECT_EQ(bus().ListenerCount<FinishDownloadEvent>(), 0u);
}

}  // namespace
}  // namespace gorvane
