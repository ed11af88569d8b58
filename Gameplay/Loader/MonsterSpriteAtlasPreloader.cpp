/*
 * Preloads the configured keys as sprite atlases and later gives them out by key. The preload must
 * have finished before FetchObjects, which looks atlases up without loading and stores null for a
 * key that has none.
 */
#include "Gameplay/Loader/MonsterSpriteAtlasPreloader.h"

#include <stdexcept>

#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void MonsterSpriteAtlasPreloader::Setup() {
    AssetPreLoader::Setup();
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    RegisterAs<IMonsterSpriteAtlasLoader>();
}

tasks::Task<void> MonsterSpriteAtlasPreloader::PreLoadConfiguredAssets() {
    std::vector<std::string> keys;
    // Without a configuration the key list stays empty, and FetchObjects likewise gives an empty
    // map instead of failing.
    if (_assetPreLoaderConfig)
        keys = _assetPreLoaderConfig->AssetKeys;
    return PreLoadAssetsAsync<content::SpriteAtlas>(std::move(keys));
}

IMonsterSpriteAtlasLoader::AtlasMap MonsterSpriteAtlasPreloader::FetchObjects() {
    AtlasMap atlases;
    if (!_assetPreLoaderConfig)
        return atlases;
    for (const auto& key : _assetPreLoaderConfig->AssetKeys) {
        if (atlases.contains(key))
            throw std::invalid_argument("The sprite atlas key \"" + key + "\" is configured twice");
        atlases.insert_or_assign(key, GetAsset<content::SpriteAtlas>(key));
    }
    return atlases;
}

void MonsterSpriteAtlasPreloader::Dispose() {
    AssetPreLoader::Dispose();
    ScopedService::Dispose();
}

}  // namespace gorvane
