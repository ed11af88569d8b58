/*
 * Downloads the content behind a set of keys and tells the event bus whether there was something
 * to fetch and when it finished. DownloadAsync runs the steps in order: clear outdated cache, ask
 * the size, fetch, store the version, raise the finish event. The handle it keeps in
 * _downloadDependencies is what the progress queries read. Ending the scope cancels a token that
 * silences the events of a call still under way.
 */
#include "Backend/Systems/DownloadSystem.h"

#include <exception>
#include <stdexcept>

#include "Backend/Events/DownloadEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void DownloadSystem::Setup() {
    services::ServiceLocator* locator = services::ServiceLocator::Current();
    if (!locator) {
        log::Error("DownloadSystem: no service locator to register with");
        return;
    }
    locator->Register<IDownloadService>(std::make_shared<DownloadSystem>());
}

DownloadSystem::DownloadSystem()
    : _disposeCancelationTokenSource(std::make_shared<tasks::CancellationTokenSource>()),
      _disposeCancelationToken(_disposeCancelationTokenSource->Token()),
      _lastVersionDownloadSystemKey(LastVersionKey) {
    LockEvent<CheckUpdateEvent>();
    LockEvent<FinishDownloadEvent>();
}

tasks::Task<void> DownloadSystem::DownloadAsync(std::vector<std::string> keys) {
    std::shared_ptr<content::ContentSystem> content = content::ContentSystem::Current();
    if (!content)
        throw std::logic_error("No content system is registered to download from");
    std::shared_ptr<prefs::Preferences> preferences = prefs::Preferences::Instance();
    const std::string version = engine::CurrentEngine().application().version;

    // With "1.3" running, a stored "1.2" clears the cache, while "1.3" or an empty value keeps it.
    // The clearing is awaited before the size query so that the size reflects it.
    const std::string stored = preferences->GetString(_lastVersionDownloadSystemKey);
    if (!stored.empty() && stored != version)
        co_await content->ClearDependencyCacheAsync(keys);

    const std::int64_t size = co_await content->GetDownloadSizeAsync(keys);
    log::Info(logtexts::DownloadSize, size);
    if (!_disposeCancelationToken.IsCancellationRequested())
        Raise(CheckUpdateEvent{size > 0});

    // With nothing to fetch the finish event still goes out, but no handle is created and the
    // stored version stays as it was.
    if (size <= 0) {
        Finish();
        co_return;
    }

    if (_downloadDependencies.IsValid() && _downloadDependencies.IsDone())
        _downloadDependencies.Release();
    content::DownloadHandle download = content->DownloadDependenciesAsync(keys);
    _downloadDependencies = download;
    if (!download.IsDone() && !_disposeCancelationToken.IsCancellationRequested())
        co_await download.state()->WhenDone();
    // Still unfinished means the wait was skipped or cut short, so the call ends without storing
    // the version or raising the finish event.
    if (!download.IsDone())
        co_return;

    if (download.Status() != content::AsyncOperationStatus::Succeeded) {
        // A failed (or stopped) download stores nothing and announces nothing: the failure ends
        // this call, and the files that did arrive stay cached for the next attempt.
        std::exception_ptr error = download.OperationException();
        download.Release();
        if (!error)
            error = std::make_exception_ptr(
                std::runtime_error("The content download did not complete"));
        std::rethrow_exception(error);
    }
    // Stored before Finish, so a listener of the finish event already finds the new version.
    preferences->SetString(_lastVersionDownloadSystemKey, version);
    download.Release();
    Finish();
}

void DownloadSystem::Finish() {
    log::Info(logtexts::FinishDownload);
    if (!_disposeCancelationToken.IsCancellationRequested())
        Raise(FinishDownloadEvent{});
}

bool DownloadSystem::IsDownloadDone() {
    return _downloadDependencies.IsValid() && _downloadDependencies.IsDone();
}

// A finished operation counts as 1 whatever its status, so a failed download also reads as
// complete.
float DownloadSystem::FetchDownloadPercentComplete() {
    if (!_downloadDependencies.IsValid())
        return 0.0f;
    if (_downloadDependencies.IsDone())
        return 1.0f;
    return _downloadDependencies.PercentComplete();
}

void DownloadSystem::OnScopeEnd() {
    // Cancelled before the release, so a DownloadAsync that resumes afterwards already sees the
    // request.
    _disposeCancelationTokenSource->Cancel();
    _downloadDependencies.Release();
}

}  // namespace gorvane
