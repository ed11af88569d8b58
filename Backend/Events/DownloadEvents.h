#pragma once
// Bus events of the start-of-session content download. Raised only by the download service,
// which locks both.

namespace gorvane {

// The size check of a download ended: whether there is anything to fetch.
struct CheckUpdateEvent {
    bool HasUpdateAvailable = false;
};

// The content of a download is present.
struct FinishDownloadEvent {};

}  // namespace gorvane
