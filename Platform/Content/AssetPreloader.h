#pragma once
// The preloading facility: preloads a list of keys as one asset type, reporting progress from 0
// to 1, then hands the preloaded assets out synchronously. It holds every handle it loaded until
// it is released (ReleaseAll, its destruction, or the destruction of an object it was bound to).
// Main thread only. Hold it by shared_ptr: a running preload then keeps it alive.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Content/Handles.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::content {

class AssetPreloader : public std::enable_shared_from_this<AssetPreloader> {
public:
    // Uses `content`, or the registered content system when null.
    explicit AssetPreloader(std::shared_ptr<ContentSystem> content = nullptr);
    ~AssetPreloader();
    AssetPreloader(const AssetPreloader&) = delete;
    AssetPreloader& operator=(const AssetPreloader&) = delete;

    // Loads every key (each once; keys preloaded earlier are reused) as T. `onProgress` hears the
    // share of the keys whose load has ended, each time one ends (1 at once for an empty list).
    // Completes when all have ended; fails with the first failure in key order (a key missing
    // from the catalogue is a failure).
    template <class T>
    tasks::Task<void> PreloadAsync(std::vector<std::string> keys,
                                   std::function<void(float)> onProgress = {}) {
        std::vector<OperationHandle> handles;
        if (!_content)
            return Fail("no content system is registered");
        for (auto& key : keys) {
            auto it = _handles.find(key);
            if (it == _handles.end())
                it = _handles.emplace(key, _content->LoadAssetAsync<T>(key)).first;
            if (std::find(handles.begin(), handles.end(), it->second) == handles.end())
                handles.push_back(it->second);
        }
        return Await(std::move(handles), std::move(onProgress));
    }

    // The asset preloaded under `key` as T; null when it was not preloaded (or is another type).
    template <class T>
    std::shared_ptr<T> GetAsset(std::string_view key) const {
        const auto it = _handles.find(std::string(key));
        return it == _handles.end() ? nullptr
                                    : std::dynamic_pointer_cast<T>(it->second.state()->Result());
    }

    // The last progress reported (0 before the first report).
    float Progress() const { return _progress; }
    std::size_t Count() const { return _handles.size(); }

    // Releases everything when `owner` is destroyed (at once when it already is).
    void ReleaseWith(engine::GameObject& owner);
    // Releases every preloaded asset; the facility can preload again afterwards.
    void ReleaseAll();

private:
    tasks::Task<void> Await(std::vector<OperationHandle> handles,
                            std::function<void(float)> onProgress);
    static tasks::Task<void> Fail(std::string message);
    void Report(float progress, const std::function<void(float)>& onProgress);

    std::shared_ptr<ContentSystem> _content;
    std::unordered_map<std::string, OperationHandle> _handles;
    float _progress = 0;
    tasks::CancellationRegistration _lifetime;
};

}  // namespace gorvane::content
