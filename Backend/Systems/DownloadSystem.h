#pragma once
// The download service (IDownloadService): one instance for the whole run, constructed and
// registered by Setup at the earliest start-up phase. It works on the registered content
// system and is the only one that may raise CheckUpdateEvent and FinishDownloadEvent (it locks
// both with its own key).
//
// The device preference "LastVersion" holds the application version whose content was last
// downloaded completely. A download clears the cached content of its keys first when a version
// is stored and differs from the running one; a device on which no download ever completed
// keeps its cache. Only a download that succeeded stores the version.
#include <memory>
#include <string>
#include <vector>

#include "Backend/Services/IDownloadService.h"
#include "Platform/Content/Handles.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Cancellation.h"

namespace gorvane {

class DownloadSystem : public IDownloadService,
                       public std::enable_shared_from_this<DownloadSystem>,
                       public services::ScopedService<DownloadSystem> {
public:
    static constexpr const char* LastVersionKey = "LastVersion";

    // Start-up phase 1: constructs the service and registers it as IDownloadService.
    static void Setup();

    // Takes the event bus and locks the two events (with no bus it raises nothing).
    DownloadSystem();
    DownloadSystem(const DownloadSystem&) = delete;
    DownloadSystem& operator=(const DownloadSystem&) = delete;

    tasks::Task<void> DownloadAsync(std::vector<std::string> keys) override;
    bool IsDownloadDone() override;
    float FetchDownloadPercentComplete() override;
    bool IsDisposed() override { return ScopedService::IsDisposed(); }

    // Dispose() cancels, removes the listeners of the two events and unlocks them, releases the
    // download.

    const content::DownloadHandle& DownloadDependencies() const { return _downloadDependencies; }

private:
    void Finish();
    void OnScopeEnd() override;

    content::DownloadHandle _downloadDependencies;
    std::shared_ptr<tasks::CancellationTokenSource> _disposeCancelationTokenSource;
    tasks::CancellationToken _disposeCancelationToken;
    std::string _lastVersionDownloadSystemKey;
};

}  // namespace gorvane
