#pragma once
// The remote content system: the assets listed in a content catalogue at a base location (a
// folder, or an http(s) URL whose files are downloaded through the HTTP layer into a local cache
// named by content hash), loaded by key as typed handles, downloaded by label with progress,
// instantiated from templates registered in code, and released again. Main thread only.
//
// Loads. A load of a key is shared: while it runs, further requests for that key wait for the
// same load; once loaded, the asset stays in memory while any handle of it is unreleased and
// every request gets the same object at once. Files are read at a frame start, checked against
// the catalogue's size and hash (a corrupt cached file is fetched again; a corrupt folder file or
// download fails the load) and decoded by the decoder registered for the entry's type.
// `LoadAssetAsync` fails with InvalidKeyException for a key that the catalogue does not list for
// that type; `TryLoadAssetAsync` succeeds with a null result then. Any other failure (missing or
// corrupt file, download or decode error) fails both.
//
// Downloads (remote locations only; a folder has nothing to download). The download size of a
// set of keys and labels is the bytes of their files not yet in the cache; a download fetches
// those (a few at a time), reports its percent by bytes, keeps nothing partial, and fails with
// the first error after the files in flight have ended. Files already fetched stay cached, so a
// retry fetches only the rest.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Content/AssetReference.h"
#include "Platform/Content/Catalog.h"
#include "Platform/Content/ContentErrors.h"
#include "Platform/Content/Handles.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Services/TypeName.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::http {
class HttpClient;
}

namespace gorvane::content {

struct ContentSettings {
    // A folder, or an http(s) URL; catalog.json sits at its top.
    std::string location;
    // Where downloaded files are kept; empty: "content-cache" in the user's data folder.
    std::filesystem::path cacheFolder;
    // The client for a URL location; one is made on first need when empty.
    std::shared_ptr<http::HttpClient> http;
    int maxConcurrentDownloads = 4;
    std::chrono::milliseconds catalogTimeout{30000};
    // A file transfer that receives nothing for this long fails.
    std::chrono::milliseconds stallTimeout{30000};

    // GORVANE_CONTENT_LOCATION when set, else the content folder of the source tree.
    static ContentSettings FromEnvironment();
};

struct ResourceLocation {
    std::string key;
    std::string type;
    std::vector<std::string> labels;
    std::string file;
    std::int64_t size = 0;
};

struct DecodeContext {
    const CatalogEntry& entry;
    std::string_view bytes;
};
using Decoder = std::function<std::shared_ptr<engine::Object>(const DecodeContext&)>;

class ContentSystem : public std::enable_shared_from_this<ContentSystem> {
public:
    // A content system with the built-in decoders registered.
    static std::shared_ptr<ContentSystem> Create(ContentSettings settings);
    // The one registered in the service locator (null when none).
    static std::shared_ptr<ContentSystem> Current();
    // Registers `content` in the service locator.
    static void Install(const std::shared_ptr<ContentSystem>& content);

    ~ContentSystem();
    ContentSystem(const ContentSystem&) = delete;
    ContentSystem& operator=(const ContentSystem&) = delete;

    const ContentSettings& settings() const { return _settings; }
    bool IsRemote() const { return _remote; }
    const std::filesystem::path& cacheFolder() const { return _cache; }

    // ---- types --------------------------------------------------------------------------------
    // The decoder of a catalogue type name (replaces an earlier one).
    void RegisterDecoder(std::string typeName, Decoder decoder);
    template <class T>
    void RegisterDecoder(std::string typeName,
                         std::function<std::shared_ptr<T>(const DecodeContext&)> decode) {
        static_assert(std::is_base_of_v<engine::Object, T>, "assets are engine objects");
        RegisterDecoder(std::move(typeName),
                        Decoder([decode = std::move(decode)](const DecodeContext& context) {
                            return std::shared_ptr<engine::Object>(decode(context));
                        }));
    }
    bool HasDecoder(std::string_view typeName) const;
    // The template instantiated for `key` (listed in the catalogue as a "Prefab").
    void RegisterPrefab(std::string key, engine::Prefab prefab);

    // ---- catalogue ----------------------------------------------------------------------------
    // Reads the catalogue (once; concurrent calls share the read, a failed read is retried by the
    // next call). A URL location keeps a copy in the cache and falls back to it when the server
    // cannot be reached. Every other operation initialises on its own when needed.
    tasks::Task<void> InitializeAsync();
    bool IsInitialized() const { return _catalog.has_value(); }
    // Null before initialisation.
    const Catalog* catalog() const { return _catalog ? &*_catalog : nullptr; }

    // The locations of a key or label (empty when none, or before initialisation).
    std::vector<ResourceLocation> Locate(std::string_view keyOrLabel) const;
    // The same after initialisation.
    tasks::Task<std::vector<ResourceLocation>> LoadResourceLocationsAsync(std::string keyOrLabel);

    // ---- downloads ----------------------------------------------------------------------------
    // Bytes of the files of `keys` (keys or labels, merged as a union) not yet cached.
    tasks::Task<std::int64_t> GetDownloadSizeAsync(std::vector<std::string> keys);
    // Fetches those files into the cache.
    DownloadHandle DownloadDependenciesAsync(std::vector<std::string> keys);
    // Removes the cached files of `keys`.
    tasks::Task<void> ClearDependencyCacheAsync(std::vector<std::string> keys);
    // Removes every cached file (and the cached catalogue).
    void ClearCache();

    // ---- loads --------------------------------------------------------------------------------
    template <class T>
    Handle<T> LoadAssetAsync(std::string key) {
        return Handle<T>(
            StartLoad(std::move(key), &IsA<T>, services::TypeNameOf<T>(), false).state());
    }
    template <class T>
    Handle<T> LoadAssetAsync(const AssetReference& reference) {
        return LoadAssetAsync<T>(reference.RuntimeKey());
    }
    template <class T>
    Handle<T> TryLoadAssetAsync(std::string key) {
        return Handle<T>(
            StartLoad(std::move(key), &IsA<T>, services::TypeNameOf<T>(), true).state());
    }
    template <class T>
    Handle<T> TryLoadAssetAsync(const AssetReference& reference) {
        return TryLoadAssetAsync<T>(reference.RuntimeKey());
    }

    // A new instance of the template listed under `key`, at `position` under `parent` (at the
    // root when null). Releasing the handle (or ReleaseInstance) destroys the instance; an
    // instance destroyed otherwise releases its handle.
    Handle<engine::GameObject> InstantiateAsync(std::string key, engine::Vector3 position = {},
                                                engine::GameObject* parent = nullptr);
    Handle<engine::GameObject> InstantiateAsync(const AssetReference& reference,
                                                engine::Vector3 position = {},
                                                engine::GameObject* parent = nullptr);

    // ---- release ------------------------------------------------------------------------------
    void Release(const OperationHandle& handle) const { handle.Release(); }
    // Releases one handle of the loaded asset; false when it is not a loaded asset.
    bool ReleaseAsset(const engine::Object* asset);
    // Releases (destroys) an instance made by InstantiateAsync; false for any other object.
    bool ReleaseInstance(engine::GameObject* instance);
    // Releases every loaded asset and instance and stops every download and fetch.
    void ReleaseAll();

    // ---- diagnostics --------------------------------------------------------------------------
    // Unreleased handles of the loaded asset of `key` (0 when not loaded).
    int ReferenceCount(std::string_view key) const;
    bool IsLoaded(std::string_view key) const { return ReferenceCount(key) > 0; }
    // Files read and decoded so far.
    std::size_t DecodeCount() const { return _decodeCount; }
    std::size_t InstanceCount() const { return _instances.size(); }
    // Whether the file of `key` is in the cache (always true for a folder location).
    bool IsCached(std::string_view key) const;

    struct Signal;
    struct Fetch;

private:
    explicit ContentSystem(ContentSettings settings);

    using TypeCheck = bool (*)(const engine::Object*);
    template <class T>
    static bool IsA(const engine::Object* object) {
        return dynamic_cast<const T*>(object) != nullptr;
    }

    OperationHandle StartLoad(std::string key, TypeCheck check, std::string typeName, bool tryLoad);
    tasks::Task<void> InitRoutine(std::shared_ptr<Signal> signal);
    tasks::Task<void> LoadRemoteCatalog();
    void LoadFolderCatalog();
    tasks::Task<void> LoadRoutine(std::shared_ptr<detail::OperationState> state, std::string key,
                                  TypeCheck check, std::string typeName, bool tryLoad);
    tasks::Task<void> DecodeRoutine(std::shared_ptr<Signal> job, std::string key);
    tasks::Task<std::string> ReadEntry(CatalogEntry entry);
    std::shared_ptr<Fetch> GetOrStartFetch(const CatalogEntry& entry);
    tasks::Task<void> FetchRoutine(std::shared_ptr<Fetch> fetch, CatalogEntry entry);
    tasks::Task<void> DownloadRoutine(std::shared_ptr<detail::DownloadState> state,
                                      std::vector<std::string> keys);
    struct DownloadQueue;
    tasks::Task<void> DownloadWorker(std::shared_ptr<detail::DownloadState> state,
                                     std::shared_ptr<DownloadQueue> queue);
    tasks::Task<void> InstantiateRoutine(std::shared_ptr<detail::OperationState> state,
                                         std::string key, engine::Vector3 position,
                                         std::shared_ptr<engine::GameObject> parent);

    void Attach(const std::shared_ptr<detail::OperationState>& state, const std::string& key,
                std::shared_ptr<engine::Object> asset);
    void Detach(const std::string& key, const detail::OperationState* state);
    void DetachInstance(const detail::OperationState* state);
    std::vector<CatalogEntry> PendingEntries(const std::vector<std::string>& keys);
    bool CachedAndValid(const CatalogEntry& entry);
    std::filesystem::path FolderFile(const CatalogEntry& entry) const;
    std::string FileUrl(const CatalogEntry& entry) const;
    http::HttpClient& Http();
    tasks::CancellationToken LifetimeToken() const;

    ContentSettings _settings;
    bool _remote = false;
    std::string _baseUrl;
    std::filesystem::path _root;
    std::filesystem::path _cache;
    std::shared_ptr<http::HttpClient> _http;
    std::optional<Catalog> _catalog;
    std::shared_ptr<Signal> _init;
    std::unordered_map<std::string, Decoder> _decoders;
    std::unordered_map<std::string, engine::Prefab> _prefabs;

    struct Loaded {
        std::shared_ptr<engine::Object> asset;
        std::vector<std::shared_ptr<detail::OperationState>> handles;
    };
    std::unordered_map<std::string, Loaded> _loaded;
    std::unordered_map<std::string, std::shared_ptr<Signal>> _decoding;
    std::unordered_map<std::string, std::shared_ptr<Fetch>> _fetches;  // by hash
    std::unordered_set<std::string> _verified;                         // cached hashes checked
    std::vector<std::shared_ptr<detail::OperationState>> _instances;
    std::vector<std::weak_ptr<detail::DownloadState>> _downloads;
    std::shared_ptr<tasks::CancellationTokenSource> _lifetime;
    std::size_t _decodeCount = 0;
};

}  // namespace gorvane::content
