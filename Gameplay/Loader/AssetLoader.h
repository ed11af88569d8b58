#pragma once
// A typed, caching loader of remote content: one asset of type T per key, loaded on first
// request through the registered content system and kept until Dispose. Requests for a key
// whose load is still running wait for that same load, so a key is loaded once however many
// requests arrive while it runs; every requester gets the same asset. A load is observed
// complete when the frame loop resumes the waiting request.
//
// A key the catalogue does not list for T loads as null, and the null is kept like an asset (a
// later request answers null at once) until Dispose. Any other failure of a load (a missing or
// corrupt file, a download error) fails every request waiting on it and keeps nothing, so a
// later request loads again.
//
// Dispose releases what is loaded and what is loading; requests still waiting then get null and
// store nothing. The loader stays usable afterwards. Hold it by shared_ptr (a running request
// keeps it alive). Main thread only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Gameplay/Loader/AssetLoaderTracker.h"
#include "Platform/Content/ContentSystem.h"
#include "Platform/Content/Handles.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

template <class T>
class AssetLoader : public std::enable_shared_from_this<AssetLoader<T>> {
public:
    using ObjectMap = std::unordered_map<std::string, std::shared_ptr<T>>;

    // A loader whose tracker expects `totalAssetsToLoad` loads (0: it counts the loads started).
    explicit AssetLoader(std::int32_t totalAssetsToLoad = 0)
        : _assetLoadTracker(totalAssetsToLoad) {}

    // A loader that expects one load per key and starts them all without waiting for any.
    static std::shared_ptr<AssetLoader<T>> StartLoading(std::vector<std::string> keys) {
        auto loader = std::make_shared<AssetLoader<T>>(static_cast<std::int32_t>(keys.size()));
        for (auto& key : keys)
            loader->GetObjectAsync(std::move(key)).Forget();
        return loader;
    }

    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;
    ~AssetLoader() { Release(); }

    // The asset of `key`: at once when it is loaded, else after its (shared) load.
    tasks::Task<std::shared_ptr<T>> GetObjectAsync(std::string key) {
        if (auto found = _objects.find(key); found != _objects.end())
            co_return found->second;
        _assetLoadTracker.AssetLoadStarted();
        std::shared_ptr<T> result;
        try {
            result = co_await LoadObjectAsync(key);
        } catch (...) {
            // A failed load has ended too: the progress does not wait for it forever.
            _assetLoadTracker.AssetLoaded();
            throw;
        }
        _assetLoadTracker.AssetLoaded();
        co_return result;
    }

    // Requests every key at once; completes when all requests have ended and fails with the
    // first failure in key order.
    tasks::Task<void> PreLoadKeysAsync(std::vector<std::string> keys) {
        std::vector<tasks::Task<void>> loads;
        loads.reserve(keys.size());
        for (auto& key : keys)
            loads.push_back(Discard(this->shared_from_this(), std::move(key)));
        co_await tasks::WhenAll(std::move(loads));
    }

    float GetLoadingProgress() const { return _assetLoadTracker.GetLoadingProgress(); }
    // The live key -> asset map of completed loads.
    const ObjectMap& FetchObjects() const { return _objects; }
    const AssetLoaderTracker& Tracker() const { return _assetLoadTracker; }
    // Whether a load of `key` is running.
    bool IsLoading(const std::string& key) const { return _operations.count(key) > 0; }

    // Releases every running load and every loaded asset, empties both maps and resets the
    // tracker.
    void Dispose() {
        Release();
        _assetLoadTracker.Dispose();
    }

private:
    static tasks::Task<void> Discard(std::shared_ptr<AssetLoader<T>> self, std::string key) {
        co_await self->GetObjectAsync(std::move(key));
    }

    static tasks::Task<void> UntilDone(content::Handle<T> handle) {
        while (!handle.IsDone())
            co_await tasks::NextFrame();
    }

    // The handle's asset; rethrows its failure.
    static std::shared_ptr<T> Outcome(const content::Handle<T>& handle) {
        if (auto error = handle.OperationException())
            std::rethrow_exception(error);
        return handle.Result();
    }

    tasks::Task<std::shared_ptr<T>> LoadObjectAsync(std::string key) {
        if (auto running = _operations.find(key); running != _operations.end()) {
            // Another request started this load: wait for the same handle.
            content::Handle<T> shared = running->second;
            const std::uint64_t sharedGeneration = _generation;
            co_await UntilDone(shared);
            if (sharedGeneration != _generation)
                co_return nullptr;  // unloaded meanwhile
            co_return Outcome(shared);
        }
        auto content = content::ContentSystem::Current();
        if (!content)
            throw std::logic_error("No content system is registered to load \"" + key + "\"");
        content::Handle<T> handle = content->TryLoadAssetAsync<T>(key);
        _operations.emplace(key, handle);
        const std::uint64_t generation = _generation;
        co_await UntilDone(handle);
        if (generation != _generation)
            co_return nullptr;  // unloaded meanwhile: the handle was released with the rest
        _operations.erase(key);
        if (handle.OperationException()) {
            handle.Release();
            co_return Outcome(handle);
        }
        std::shared_ptr<T> asset = handle.Result();
        _objects.emplace(key, asset);
        _handles.emplace(key, handle);
        co_return asset;
    }

    void Release() {
        auto operations = std::move(_operations);
        auto handles = std::move(_handles);
        _operations.clear();
        _handles.clear();
        _objects.clear();
        ++_generation;
        for (auto& entry : operations)
            entry.second.Release();
        for (auto& entry : handles)
            entry.second.Release();
    }

    std::unordered_map<std::string, content::Handle<T>> _operations;
    ObjectMap _objects;
    // The handles of the assets in _objects, released with them.
    std::unordered_map<std::string, content::Handle<T>> _handles;
    AssetLoaderTracker _assetLoadTracker;
    std::uint64_t _generation = 0;
};

}  // namespace gorvane
