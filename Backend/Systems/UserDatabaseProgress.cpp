// The change log of a game version (a collection of the system user shared by every player)
// and the player's intro-dialogue progress ("Progressions"/"SceneIntroProgress").
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "Backend/Dbos/IntroDialoguesProgressionDbo.h"
#include "Backend/Rpc/PlayerDataRpcs.h"
#include "Backend/Settings/DatabaseSettings.h"
#include "Backend/Systems/UserDatabaseProtocol.h"

namespace gorvane {

namespace {

constexpr const char* kChangeLogCollection = "ChangeLogCollection";

}  // namespace

// ---- change log ---------------------------------------------------------------------------

tasks::Task<std::shared_ptr<ChangeLogDbo>> UserDatabaseSystem::FetchChangeLog(std::string version) {
    // The missing-client throw sits inside the callable, so it ends up in the same outcome as a
    // failed listing and takes the same reporting path below.
    tasks::Outcome<gameserver::StorageObjectList> page = co_await tasks::Try([&] {
        if (!_client)
            throw std::runtime_error("There is no game-server client");
        return _client->ListStorageObjectsAsync(_session, kChangeLogCollection,
                                                std::string(DatabaseSettings::SystemUserId),
                                                PageLimit, std::string());
    });
    // A failed listing still answers the cached log, which is null until some call has found and
    // read a match.
    if (!page) {
        ErrorResponse(page.Message(kUnknownError));
        co_return _changeLog;
    }
    // The version is compared with the object keys, exactly; it never names an object itself.
    for (const auto& object : page->Objects) {
        if (object.Key != version)
            continue;
        // Reading happens outside the guard, so a value that cannot be parsed fails the task
        // unreported. A value that reads as null leaves the cached log alone.
        if (auto found = json::FromJson<std::shared_ptr<ChangeLogDbo>>(object.Value))
            _changeLog = std::move(found);
        break;
    }
    co_return _changeLog;
}

tasks::Task<std::shared_ptr<ChangeLogResponse>> UserDatabaseSystem::ChangeLogAsync(
    ChangeLogPayload payload) {
    // The response type is itself a shared pointer, so the default that RpcCallAsync answers after
    // a failed call is null; callers must check it before use.
    return RpcCallAsync(rpcs::ChangeLog, std::move(payload));
}

// ---- intro-dialogue progress --------------------------------------------------------------

tasks::Task<IUserDatabaseService::ReadOnlyList<std::shared_ptr<SceneIntroDialogueProgressDbo>>>
UserDatabaseSystem::FetchIntroDialoguesProgress() {
    tasks::Outcome<gameserver::StorageObjectList> page = co_await tasks::Try([&] {
        // Unlike the change log, which lists a fixed system user, this listing takes the user id
        // from the session, so a null session has to be stopped before it is dereferenced.
        if (!_client || !_session)
            throw std::runtime_error("There is no game-server session");
        return _client->ListStorageObjectsAsync(_session, ProgressionCollection, _session->UserId(),
                                                PageLimit, std::string());
    });
    if (!page) {
        ErrorResponse(page.Message(kUnknownError));
        co_return _sceneIntroDialoguesProgress;
    }
    // Read in full first: an object that does not read fails the call and keeps the cache.
    std::vector<std::shared_ptr<SceneIntroDialogueProgressDbo>> progress;
    for (const auto& object : page->Objects) {
        if (object.Key != SceneIntroProgressKey)
            continue;
        const auto stored = json::FromJson<IntroDialoguesProgressionDbo>(object.Value);
        // Null entries are dropped here, and UserIntroDialogueProgression refuses a null argument.
        // Its search dereferences each cached entry unchecked and relies on both.
        for (const auto& entry : stored.SceneIntroProgress)
            if (entry)
                progress.push_back(entry);
    }
    *_sceneIntroDialoguesProgress = std::move(progress);
    // The vector was refilled in place, so every holder of this shared pointer sees the new
    // entries. A player with no stored progress gets an empty list, not null.
    co_return _sceneIntroDialoguesProgress;
}

// Load the cache with FetchIntroDialoguesProgress first: if three scenes are stored and the cache
// is still empty, this call writes back an object holding only the one scene passed in. The cache
// changes before the write and is not rolled back if that write fails.
tasks::Task<void> UserDatabaseSystem::UserIntroDialogueProgression(
    std::shared_ptr<SceneIntroDialogueProgressDbo> progress) {
    if (!progress)
        co_return;
    auto& cache = *_sceneIntroDialoguesProgress;
    auto found = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) {
        return entry->SceneName.Str() == progress->SceneName.Str();
    });
    // With A=false cached, passing A=true flips the existing entry, while passing B=true appends a
    // second one. An appended entry is the caller's own object, so later changes to it show up in
    // the cache.
    if (found != cache.end())
        (*found)->IsDone = progress->IsDone;
    else
        cache.push_back(progress);

    // The whole cache replaces the stored object; nothing is merged.
    IntroDialoguesProgressionDbo stored;
    stored.SceneIntroProgress = json::List<std::shared_ptr<SceneIntroDialogueProgressDbo>>(cache);
    const tasks::Outcome<void> written = co_await tasks::Try(
        WriteDatabaseObject(ProgressionCollection, SceneIntroProgressKey, std::move(stored)));
    // WriteDatabaseObject already reports a failed write and then completes normally, so this
    // branch sees only what escapes its guard, such as an exception while the value is turned into
    // JSON.
    if (!written)
        ErrorResponse(written.Message(kUnknownError));
}

}  // namespace gorvane
