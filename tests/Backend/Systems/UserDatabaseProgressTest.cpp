// The change log and the intro-dialogue progress of the player data service.
#include "tests/Backend/Systems/ServerPlayerDataFixture.h"

namespace gorvane {
namespace {

using testing::Json;

// Cached dereferences _cache, so a test must first assign it from FetchIntroDialoguesProgress;
// Stored reads the server and needs no such step.
class UserDatabaseProgressTest : public testing::ServerPlayerDataTest {
protected:
    static std::shared_ptr<SceneIntroDialogueProgressDbo> Entry(const std::string& scene,
                                                                bool done) {
        auto entry = std::make_shared<SceneIntroDialogueProgressDbo>();
        entry->SceneName = scene;
        entry->IsDone = done;
        return entry;
    }
    // Stores a progress object the way the client writes it (the player may write it).
    void StoreProgress(const std::string& key, const std::string& value) {
        gameserver::WriteStorageObject object;
        object.Collection = "Progressions";
        object.Key = key;
        object.Value = value;
        server->WriteStorage(userId, object);
    }
    // The stored progress as (scene, done) pairs.
    std::vector<std::pair<std::string, bool>> Stored() const {
        std::vector<std::pair<std::string, bool>> stored;
        auto object = server->ReadStorage("Progressions", "SceneIntroProgress", userId);
        if (!object)
            return stored;
        // Each comparison through Stored also checks that the object stays readable and writable
        // by its owner, whoever wrote it last.
        EXPECT_EQ(object->PermissionRead, gameserver::ReadPermission::OwnerRead);
        EXPECT_EQ(object->PermissionWrite, gameserver::WritePermission::OwnerWrite);
        const Json value = Json::parse(object->Value);
        for (const auto& entry : value["sceneIntroProgress"])
            stored.emplace_back(entry["sceneName"], entry["isDone"]);
        return stored;
    }
    std::vector<std::pair<std::string, bool>> Cached() const {
        std::vector<std::pair<std::string, bool>> cached;
        for (const auto& entry : *_cache)
            cached.emplace_back(entry->SceneName.Str(), entry->IsDone);
        return cached;
    }
    // Shared with the service: later updates and fetches show through this same list, which lets a
    // test compare contents without fetching again.
    IUserDatabaseService::ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>> _cache;
};

TEST_F(UserDatabaseProgressTest, TheChangeLogOfAVersionIsFoundByItsExactKey) {
    StoreCatalogue("ChangeLogCollection", "1.2.0", R"({"version":"1.2.0","content":"Notes"})");
    StoreCatalogue("ChangeLogCollection", "1.3.0-Beta",
                   R"({"version":"1.3.0-Beta","content":"B"})");
    StartServiceSettled();

    // With no change log found so far a miss yields a false result; after the first hit a miss
    // hands back that earlier object instead.
    EXPECT_FALSE(Run(service->FetchChangeLog("1.2.0-x"))) << "absent before any is found";
    auto found = Run(service->FetchChangeLog("1.2.0"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Content, "Notes");
    EXPECT_EQ(Run(service->FetchChangeLog("9.9.9")), found) << "the earlier one stays";
    EXPECT_EQ(Run(service->FetchChangeLog("1.3.0-beta")), found) << "letter case counts";
    EXPECT_EQ(Run(service->FetchChangeLog("1.3.0-Beta"))->Content, "B");

    SetUnreachable(true);
    // The last hit was 1.3.0-Beta, so the failed listing for 1.2.0 yields "B": the service holds
    // one found entry, not one for each version.
    EXPECT_EQ(Run(service->FetchChangeLog("1.2.0"))->Content, "B");
    EXPECT_EQ(errors.size(), 1u) << "a failed listing is reported";
    auto answer = Run(service->ChangeLogAsync(ChangeLogPayload{.Version = "1.2.0"}));
    EXPECT_FALSE(answer) << "no answer object when the call failed";

    SetUnreachable(false);
    auto seen = Run(service->ChangeLogAsync(ChangeLogPayload{.Version = "1.2.0"}));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->Success);
}

TEST_F(UserDatabaseProgressTest, UpdatesChangeTheCacheInPlaceAndStoreTheWholeList) {
    StartServiceSettled();
    _cache = Run(service->FetchIntroDialoguesProgress());
    EXPECT_TRUE(_cache->empty()) << "nothing stored";

    // Before any stored list is read back, an update stores only what this login added.
    StoreProgress("SceneIntroProgress",
                  R"({"sceneIntroProgress":[{"sceneName":"Home","isDone":true}]})");
    // The stored list holds Home, but the cache was fetched before that and is empty. The update
    // writes the cache plus Lobby as the whole list, so Home is gone from storage.
    Run(service->UserIntroDialogueProgression(Entry("Lobby", false)));
    EXPECT_EQ(Stored(), (std::vector<std::pair<std::string, bool>>{{"Lobby", false}}));

    // Holding the entry itself shows that the next update finds Lobby by its scene name and flips
    // IsDone on that object, while Store, a new name, is appended.
    auto lobby = _cache->front();
    Run(service->UserIntroDialogueProgression(Entry("Lobby", true)));
    Run(service->UserIntroDialogueProgression(Entry("Store", true)));
    EXPECT_EQ(Cached(),
              (std::vector<std::pair<std::string, bool>>{{"Lobby", true}, {"Store", true}}));
    EXPECT_TRUE(lobby->IsDone) << "the shared entry is changed in place";
    EXPECT_EQ(Stored(), Cached());

    // A read replaces the cache with the stored list, other objects of the collection aside.
    StoreProgress("Other", R"({"sceneIntroProgress":[{"sceneName":"X","isDone":true}]})");
    // The null element is dropped on reading: two elements are stored and one entry, Home, reaches
    // the cache. Lobby and Store vanish because storage no longer lists them.
    StoreProgress("SceneIntroProgress",
                  R"({"sceneIntroProgress":[{"sceneName":"Home","isDone":true},null]})");
    // The fetch refills the existing list and returns it, so holders of the earlier result see the
    // new entries.
    EXPECT_EQ(Run(service->FetchIntroDialoguesProgress()), _cache);
    EXPECT_EQ(Cached(), (std::vector<std::pair<std::string, bool>>{{"Home", true}}));
}

TEST_F(UserDatabaseProgressTest, FailedReadsAndWritesAreReportedAndKeepTheCache) {
    StartServiceSettled();
    Run(service->UserIntroDialogueProgression(Entry("Home", true)));
    _cache = Run(service->FetchIntroDialoguesProgress());
    ASSERT_EQ(Cached().size(), 1u);

    // The text "yes" is no boolean and the scene name is absent, so the object does not read and
    // the failure reaches the caller.
    StoreProgress("SceneIntroProgress", R"({"sceneIntroProgress":[{"isDone":"yes"}]})");
    EXPECT_NE(FailureOf(service->FetchIntroDialoguesProgress()), "");
    EXPECT_EQ(Cached().size(), 1u) << "an unreadable object keeps the cache";

    SetUnreachable(true);
    // Unlike the unreadable object, an unreachable server does not fail these two calls: each
    // completes and adds one report, which makes the two errors counted below.
    Run(service->FetchIntroDialoguesProgress());
    Run(service->UserIntroDialogueProgression(Entry("Lobby", true)));
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(Cached(),
              (std::vector<std::pair<std::string, bool>>{{"Home", true}, {"Lobby", true}}))
        << "the cache keeps the change of a failed write";
}

}  // namespace
}  // namespace gorvane
