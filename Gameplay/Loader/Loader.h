#pragma once
// The service object around an AssetLoader<T>: its owner creates it, may configure the keys to
// preload, and disposes it. It unloads its assets when UnloadAssetsEvent names its configured
// label. It does not register itself anywhere. Main thread only.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Backend/Events/CatalogueEvents.h"
#include "Gameplay/Loader/AssetLoader.h"
#include "Gameplay/Loader/AssetPreLoaderConfig.h"
#include "Gameplay/Loader/ILoader.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/TypeName.h"

namespace gorvane {

template <class T>
class Loader : public ILoader,
               public std::enable_shared_from_this<Loader<T>>,
               public services::ScopedService<Loader<T>> {
public:
    // A set-up loader.
    static std::shared_ptr<Loader<T>> Create() {
        auto loader = std::shared_ptr<Loader<T>>(new Loader<T>());
        loader->Setup();
        log::Info("Loader for type " + services::TypeNameOf<T>() + " Created");
        return loader;
    }

    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    std::shared_ptr<gorvane::AssetLoader<T>> AssetLoader;

    // A new AssetLoader<T> counting the loads it starts, and the UnloadAssetsEvent listener.
    void Setup() override {
        AssetLoader = std::make_shared<gorvane::AssetLoader<T>>(0);
        this->template Listen<UnloadAssetsEvent>(&Loader::OnUnloadAssets);
    }

    void Config(std::shared_ptr<AssetPreLoaderConfig> config) override {
        _assetPreLoaderConfig = std::move(config);
    }
    const std::shared_ptr<AssetPreLoaderConfig>& Configuration() const {
        return _assetPreLoaderConfig;
    }

    tasks::Task<std::shared_ptr<T>> GetObjectAsync(std::string key) {
        if (!AssetLoader)
            throw std::logic_error("The loader was not set up");
        return AssetLoader->GetObjectAsync(std::move(key));
    }

    // The content catalogue first, then every configured key. Fails without a configuration.
    tasks::Task<void> PreLoadConfiguredAssets() override {
        if (!_assetPreLoaderConfig)
            throw std::logic_error("Loader for type " + services::TypeNameOf<T>() +
                                   " has no configuration to preload");
        auto content = content::ContentSystem::Current();
        if (!content)
            throw std::logic_error("No content system is registered");
        co_await content->InitializeAsync();
        std::shared_ptr<gorvane::AssetLoader<T>> loader = AssetLoader;
        std::vector<std::string> keys = _assetPreLoaderConfig->AssetKeys;
        co_await loader->PreLoadKeysAsync(std::move(keys));
    }

    void UnloadAssets() override {
        if (AssetLoader)
            AssetLoader->Dispose();
    }

    float GetLoadingProgress() override {
        return AssetLoader ? AssetLoader->GetLoadingProgress() : 0.0f;
    }

    // Unloads the assets and removes the listener.
    void Dispose() override {
        UnloadAssets();
        services::ScopedService<Loader<T>>::Dispose();
    }

private:
    Loader() = default;

    void OnUnloadAssets(const UnloadAssetsEvent& e) {
        if (e.AssetLabelReferences.empty() || !_assetPreLoaderConfig)
            return;
        const std::string& label = _assetPreLoaderConfig->AssetLabelReference.RuntimeKey();
        for (const auto& each : e.AssetLabelReferences)
            if (each == label) {
                if (AssetLoader)
                    AssetLoader->Dispose();
                return;
            }
    }

    std::shared_ptr<AssetPreLoaderConfig> _assetPreLoaderConfig;
};

}  // namespace gorvane
