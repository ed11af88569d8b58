#pragma once
// A loader of remote content as its owner drives it.
#include <memory>

#include "Platform/Tasks/Task.h"

namespace gorvane {

class AssetPreLoaderConfig;

class ILoader {
public:
    virtual ~ILoader() = default;

    virtual void Setup() = 0;
    virtual void Config(std::shared_ptr<AssetPreLoaderConfig> config) = 0;
    virtual void Dispose() = 0;
    virtual void UnloadAssets() = 0;
    // 0 to 1.
    virtual float GetLoadingProgress() = 0;
    virtual tasks::Task<void> PreLoadConfiguredAssets() = 0;
};

}  // namespace gorvane
