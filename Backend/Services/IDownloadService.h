#pragma once
// The download service: brings the remote content of a set of keys and labels up to date.
#include <string>
#include <vector>

#include "Platform/Tasks/Task.h"

namespace gorvane {

class IDownloadService {
public:
    virtual ~IDownloadService() = default;

    // Clears the cached content when the application's version changed since the last complete
    // download, then fetches what is missing; raises CheckUpdateEvent after the size check and
    // FinishDownloadEvent once the content is present. Fails (raising no FinishDownloadEvent)
    // when the size check, the clearing or the download fails.
    virtual tasks::Task<void> DownloadAsync(std::vector<std::string> keys) = 0;
    // Whether the current download operation is complete (false when there is none).
    virtual bool IsDownloadDone() = 0;
    // 0 while no download operation is held (also once it has been released), 1 when it is
    // complete, otherwise its fraction complete.
    virtual float FetchDownloadPercentComplete() = 0;
    virtual bool IsDisposed() = 0;
};

}  // namespace gorvane
