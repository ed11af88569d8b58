#pragma once
// Base of the scene-placed preloaders: preloads a list of keys as one asset type in one go,
// keeps the last progress reported, then hands the preloaded assets out synchronously. What it
// preloaded stays loaded until it is disposed (its object destroyed).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Content/AssetPreloader.h"
#include "Platform/Tasks/Task.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

class AssetPreLoader : public SceneSystem {
public:
    AssetPreLoader();

    // The last progress reported for the running preload (0 before the first report).
    virtual float GetLoadingProgress();
    // Releases everything preloaded.
    void Dispose() override;

protected:
    // Preloads `keys` as T; each reported progress becomes the loading progress. Fails with the
    // first failure; a failed preload releases what it held, so the next one loads everything
    // again.
    template <class T>
    tasks::Task<void> PreLoadAssetsAsync(std::vector<std::string> keys) {
        if (!_assetPreloader)
            _assetPreloader = std::make_shared<content::AssetPreloader>();
        tasks::Task<void> preload =
            _assetPreloader->PreloadAsync<T>(std::move(keys), _onProgressUpdate);
        return AwaitPreload(std::move(preload));
    }

    // The asset preloaded under `key` (null when there is none).
    template <class T>
    std::shared_ptr<T> GetAsset(std::string_view key) const {
        return _assetPreloader ? _assetPreloader->GetAsset<T>(key) : nullptr;
    }

    std::shared_ptr<content::AssetPreloader> _assetPreloader;
    float _loadingProgress = 0;
    std::function<void(float)> _onProgressUpdate;

private:
    tasks::Task<void> AwaitPreload(tasks::Task<void> preload);
};

}  // namespace gorvane
