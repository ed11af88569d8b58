/*
 * Keeps two integer counts and turns them into a fraction, which is pushed to the callback after
 * each finished load. While the total grows the fraction can fall: one of one loaded reads 1, then
 * a second start brings it back to 0.5.
 */
#include "Gameplay/Loader/AssetLoaderTracker.h"

namespace gorvane {

AssetLoaderTracker::AssetLoaderTracker(std::int32_t totalAssetsToLoad,
                                       std::function<void(float)> onProgressUpdate)
    : OnProgressUpdate(std::move(onProgressUpdate)),
      _totalAssetsToLoad(totalAssetsToLoad),
      _canUpdateTotalAssetsToLoad(totalAssetsToLoad == 0) {}

void AssetLoaderTracker::AssetLoadStarted() {
    if (_canUpdateTotalAssetsToLoad)
        ++_totalAssetsToLoad;
}

void AssetLoaderTracker::AssetLoaded() {
    ++_loadedAssetsCount;
    if (OnProgressUpdate)
        OnProgressUpdate(GetLoadingProgress());
}

float AssetLoaderTracker::GetLoadingProgress() const {
    if (_totalAssetsToLoad <= 0)
        return 1.0f;
    // Not clamped: a third finish against a fixed total of 2 reads 1.5.
    return static_cast<float>(_loadedAssetsCount) / static_cast<float>(_totalAssetsToLoad);
}

void AssetLoaderTracker::Dispose() {
    OnProgressUpdate = nullptr;
    _totalAssetsToLoad = 0;
    _loadedAssetsCount = 0;
    _canUpdateTotalAssetsToLoad = false;
}

}  // namespace gorvane
