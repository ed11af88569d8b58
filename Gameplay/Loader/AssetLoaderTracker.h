#pragma once
// Counts loads for a progress value. Created with a total of 0 it grows: every started load adds
// one to the total. Created with a positive total it keeps that total.
#include <cstdint>
#include <functional>

namespace gorvane {

class AssetLoaderTracker {
public:
    explicit AssetLoaderTracker(std::int32_t totalAssetsToLoad = 0,
                                std::function<void(float)> onProgressUpdate = {});

    // Heard after every finished load with the progress; may be empty.
    std::function<void(float)> OnProgressUpdate;

    // A load started: one more to load in growing mode, nothing otherwise.
    void AssetLoadStarted();
    // A load finished; tells OnProgressUpdate the progress.
    void AssetLoaded();
    // Loaded / total; 1 when the total is 0 or less.
    float GetLoadingProgress() const;
    bool IsDone() const { return _loadedAssetsCount >= _totalAssetsToLoad; }
    // Drops the callback and returns to a fixed total of 0 (the progress then reads 1).
    void Dispose();

    std::int32_t TotalAssetsToLoad() const { return _totalAssetsToLoad; }
    std::int32_t LoadedAssetsCount() const { return _loadedAssetsCount; }
    bool CanUpdateTotalAssetsToLoad() const { return _canUpdateTotalAssetsToLoad; }

private:
    std::int32_t _totalAssetsToLoad = 0;
    std::int32_t _loadedAssetsCount = 0;
    bool _canUpdateTotalAssetsToLoad = false;
};

}  // namespace gorvane
