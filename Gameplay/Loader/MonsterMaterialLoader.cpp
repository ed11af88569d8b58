/*
 * Preloads the configured keys as materials through the base class and later hands them out as an
 * ordered map. FetchObjects starts no load, so the preload has to finish first; a key that was not
 * preloaded maps to null.
 */
#include "Gameplay/Loader/MonsterMaterialLoader.h"

#include <stdexcept>

#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

void MonsterMaterialLoader::Setup() {
    AssetPreLoader::Setup();
    if (engine::GameObject* object = gameObject())
        object->DontDestroyOnLoad();
    RegisterAs<IMonsterMaterialLoader>();
}

tasks::Task<void> MonsterMaterialLoader::PreLoadConfiguredAssets() {
    std::vector<std::string> keys;
    if (_assetPreLoaderConfig)
        keys = _assetPreLoaderConfig->AssetKeys;
    return PreLoadAssetsAsync<content::Material>(std::move(keys));
}

IMonsterMaterialLoader::MaterialMap MonsterMaterialLoader::FetchObjects() {
    MaterialMap materials;
    if (!_assetPreLoaderConfig)
        return materials;
    for (const auto& key : _assetPreLoaderConfig->AssetKeys) {
        // Tested before the insert, which would silently replace the earlier entry: keys A, B, A
        // throw at the third.
        if (materials.contains(key))
            throw std::invalid_argument("The material key \"" + key + "\" is configured twice");
        materials.insert_or_assign(key, GetAsset<content::Material>(key));
    }
    return materials;
}

void MonsterMaterialLoader::Dispose() {
    AssetPreLoader::Dispose();
    ScopedService::Dispose();
}

}  // namespace gorvane
