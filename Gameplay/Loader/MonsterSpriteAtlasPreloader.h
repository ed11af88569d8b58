#pragma once
// The scene-placed preloader of the monster sprite atlases. When its object is created it keeps
// the object across scene loads and registers as IMonsterSpriteAtlasLoader; the atlases it
// preloads stay loaded until the object is destroyed, which clears its locator slot.
#include <memory>

#include "Gameplay/Loader/AssetPreLoader.h"
#include "Gameplay/Loader/AssetPreLoaderConfig.h"
#include "Gameplay/Loader/ILoader.h"
#include "Gameplay/Loader/IMonsterSpriteAtlasLoader.h"
#include "Platform/Services/ScopedService.h"

namespace gorvane {

class MonsterSpriteAtlasPreloader : public AssetPreLoader,
                                    public ILoader,
                                    public IMonsterSpriteAtlasLoader,
                                    public services::ScopedService<MonsterSpriteAtlasPreloader> {
public:
    // Editor data: the atlas keys to preload.
    std::shared_ptr<AssetPreLoaderConfig> _assetPreLoaderConfig;

    void Setup() override;
    float GetLoadingProgress() override { return AssetPreLoader::GetLoadingProgress(); }
    void Dispose() override;
    AtlasMap FetchObjects() override;
    tasks::Task<void> PreLoadConfiguredAssets() override;
    // The configuration is editor data and the atlases stay until Dispose: both do nothing.
    void Config(std::shared_ptr<AssetPreLoaderConfig>) override {}
    void UnloadAssets() override {}
};

}  // namespace gorvane
