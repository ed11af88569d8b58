#include "Gameplay/Loader/AssetPreLoader.h"

namespace gorvane {

AssetPreLoader::AssetPreLoader() {
    // The preloading facility needs the content system, which may be installed after this
    // object is made; it is created on the first preload then.
    if (content::ContentSystem::Current())
        _assetPreloader = std::make_shared<content::AssetPreloader>();
    _onProgressUpdate = [this](float progress) { _loadingProgress = progress; };
}

float AssetPreLoader::GetLoadingProgress() {
    return _loadingProgress;
}

tasks::Task<void> AssetPreLoader::AwaitPreload(tasks::Task<void> preload) {
    try {
        co_await preload;
    } catch (...) {
        // The facility keeps failed loads; let go of all so that a retry loads afresh.
        if (_assetPreloader)
            _assetPreloader->ReleaseAll();
        throw;
    }
}

void AssetPreLoader::Dispose() {
    if (_assetPreloader)
        _assetPreloader->ReleaseAll();
}

}  // namespace gorvane
