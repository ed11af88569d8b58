#pragma once
// The preloader of the monster sprite atlases, registered by its scene object.
#include <memory>
#include <string>
#include "Platform/Json/Map.h"

#include "Platform/Content/ContentAssets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterSpriteAtlasLoader {
public:
    using AtlasMap = json::OrderedMap<std::string, std::shared_ptr<content::SpriteAtlas>>;

    virtual ~IMonsterSpriteAtlasLoader() = default;

    // The last progress of its preload, 0 to 1 (0 before a preload starts).
    virtual float GetLoadingProgress() = 0;
    // Preloads every configured key as a sprite atlas; fails when one load fails.
    virtual tasks::Task<void> PreLoadConfiguredAssets() = 0;
    // Each configured key, in the configuration's order, with its preloaded atlas. Throws
    // std::invalid_argument when the configuration lists a key twice.
    virtual AtlasMap FetchObjects() = 0;
};

}  // namespace gorvane
