#pragma once
// The preloader of the monster materials, registered by its scene object.
#include <memory>
#include <string>
#include "Platform/Json/Map.h"

#include "Platform/Content/ContentAssets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class IMonsterMaterialLoader {
public:
    using MaterialMap = json::OrderedMap<std::string, std::shared_ptr<content::Material>>;

    virtual ~IMonsterMaterialLoader() = default;

    // The last progress of its preload, 0 to 1 (0 before a preload starts).
    virtual float GetLoadingProgress() = 0;
    // Preloads every configured key as a material; fails when one load fails.
    virtual tasks::Task<void> PreLoadConfiguredAssets() = 0;
    // Each configured key, in the configuration's order, with its preloaded material. Throws
    // std::invalid_argument when the configuration lists a key twice.
    virtual MaterialMap FetchObjects() = 0;
};

}  // namespace gorvane
