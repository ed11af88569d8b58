/*
 * Looks up assets by key in a catalogue, reads and decodes their files, and counts the handles
 * that hold the results. The catalogue and files come either from a local folder or from a server
 * through a disk cache whose files are named by content hash. A load goes from StartLoad through
 * LoadRoutine and DecodeRoutine to ReadEntry, which in remote mode may wait for FetchRoutine;
 * Attach then records the handle. Concurrent requests for the same catalogue, key or hash share
 * one Signal, so the work is done once and each caller waits for it. The catalogue must be loaded
 * before any lookup, so the asynchronous calls start InitializeAsync themselves when it is absent.
 * Operations still running are tied to a lifetime token that ReleaseAll replaces and the
 * destructor cancels.
 */
#include "Platform/Content/ContentSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "Platform/Content/ContentAssets.h"
#include "Platform/Content/Hash.h"
#include "Platform/Device/AtomicFile.h"
#include "Platform/Device/UserData.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Try.h"

namespace gorvane::content {

// A one-shot completion whose outcome is kept beside it: waiting never reports a failure as
// unobserved, and each waiter gets its own task.
struct ContentSystem::Signal {
    // Completed with success even when the work failed; the failure travels in `error`, and
    // WaitFor rethrows it for each waiter.
    tasks::CompletionSource<void> source;
    bool done = false;
    std::exception_ptr error;
    // Must be set before Finish, since a waiter reads it as soon as its wait ends.
    std::shared_ptr<engine::Object> asset;  // the result of a decode

    // The first outcome stands and later calls are ignored. The flag and the error are stored
    // before the source is completed, because a waiter looks at them when it resumes.
    void Finish(std::exception_ptr failure = nullptr) {
        if (done)
            return;
        done = true;
        error = std::move(failure);
        source.TrySetResult();
    }
};

// One file being fetched into the cache (shared by loads and downloads of the same hash).
struct ContentSystem::Fetch : ContentSystem::Signal {
    // Bytes received so far, updated by the transfer's progress callback and read by the progress
    // items of every download that shares this fetch.
    std::int64_t received = 0;
};

// The work list shared by the workers of one download. `next` is the index of the first entry not
// yet taken, and `stop` is raised by a worker that fails so that the others take nothing more.
struct ContentSystem::DownloadQueue {
    std::vector<CatalogEntry> entries;
    std::size_t next = 0;
    bool stop = false;
};

namespace {

using tasks::Task;

// Takes the signal by value so that it stays alive across the suspension, even if the map or
// member that held it has let go. A finished signal is answered without suspending.
Task<void> WaitFor(std::shared_ptr<ContentSystem::Signal> signal) {
    if (!signal->done)
        co_await signal->source.GetTask();
    if (signal->error)
        std::rethrow_exception(signal->error);
}

// How the content log words a non-standard failure.
constexpr std::string_view kUnknownFailure = "unknown failure";

bool IsUrl(std::string_view location) {
    return location.starts_with("http://") || location.starts_with("https://");
}

std::int64_t TotalSize(const std::vector<CatalogEntry>& entries) {
    std::int64_t total = 0;
    for (const auto& entry : entries)
        total = AddSizes(total, entry.size);
    return total;
}

// The size is compared first, so bytes of the wrong length are rejected without computing a hash.
bool Matches(const CatalogEntry& entry, std::string_view bytes) {
    return static_cast<std::int64_t>(bytes.size()) == entry.size && Sha256Hex(bytes) == entry.hash;
}

}  // namespace

ContentSettings ContentSettings::FromEnvironment() {
    ContentSettings settings;
    const char* location = std::getenv("GORVANE_CONTENT_LOCATION");
    // A variable that is set but empty counts as unset, and the source tree's content folder is
    // used.
    settings.location = location && *location ? std::string(location)
                                              : std::string(GORVANE_SOURCE_DIR) + "/content";
    return settings;
}

ContentSystem::ContentSystem(ContentSettings settings)
    : _settings(std::move(settings)),
      _lifetime(std::make_shared<tasks::CancellationTokenSource>()) {
    // Decides the mode for the whole life of the system: a URL means a server with a cache,
    // anything else is a folder path.
    _remote = IsUrl(_settings.location);
    if (_remote) {
        _baseUrl = _settings.location;
        // Paths are later appended with their own leading slash, so a location ending in
        // "content//" is cut to "content" and still gives "content/catalog.json".
        while (_baseUrl.ends_with('/'))
            _baseUrl.pop_back();
    } else {
        std::error_code ec;
        // The weak form accepts a folder that does not exist yet; LoadFolderCatalog does the
        // strict check when the catalogue is read.
        _root =
            std::filesystem::weakly_canonical(std::filesystem::absolute(_settings.location), ec);
        if (ec)
            _root = _settings.location;
    }
    _cache = _settings.cacheFolder.empty() ? device::UserDataFolder() / "content-cache"
                                           : _settings.cacheFolder;
    _http = _settings.http;
    // With a limit of 0 DownloadRoutine would start no worker and report success with nothing
    // fetched, so at least one is forced.
    if (_settings.maxConcurrentDownloads < 1)
        _settings.maxConcurrentDownloads = 1;
}

// The system must be owned by a shared_ptr from the start, because Attach and InstantiateRoutine
// call weak_from_this. The built-in decoders go in before the caller sees it; a later
// RegisterDecoder for the same type name replaces one.
std::shared_ptr<ContentSystem> ContentSystem::Create(ContentSettings settings) {
    std::shared_ptr<ContentSystem> content(new ContentSystem(std::move(settings)));
    RegisterBuiltInDecoders(*content);
    return content;
}

std::shared_ptr<ContentSystem> ContentSystem::Current() {
    return services::GetService<ContentSystem>();
}

void ContentSystem::Install(const std::shared_ptr<ContentSystem>& content) {
    services::RegisterService<ContentSystem>(content);
}

ContentSystem::~ContentSystem() {
    // Release actions hold this system weakly and find it gone; only the transfers need stopping.
    _lifetime->Cancel();
}

void ContentSystem::RegisterDecoder(std::string typeName, Decoder decoder) {
    _decoders[std::move(typeName)] = std::move(decoder);
}

bool ContentSystem::HasDecoder(std::string_view typeName) const {
    return _decoders.contains(std::string(typeName));
}

void ContentSystem::RegisterPrefab(std::string key, engine::Prefab prefab) {
    _prefabs[std::move(key)] = std::move(prefab);
}

// The client is made on first use unless the settings supplied one, so content read from a folder
// does not need to create it.
http::HttpClient& ContentSystem::Http() {
    if (!_http)
        _http = std::make_shared<http::HttpClient>();
    return *_http;
}

// Gives the token of the current source. ReleaseAll swaps the source, so a token must be fetched
// anew for each request and not kept for later ones.
tasks::CancellationToken ContentSystem::LifetimeToken() const {
    return _lifetime->Token();
}

// ---- catalogue ---------------------------------------------------------------------------------

Task<void> ContentSystem::InitializeAsync() {
    if (_catalog)
        return tasks::CompletedTask();
    // A folder catalogue is read at once: a failure has finished and cleared `_init` before the
    // routine returns, so the wait holds its own reference.
    auto signal = _init;
    if (!signal) {
        // Callers that arrive while this attempt runs find `_init` set and wait for the same
        // signal instead of reading the catalogue again.
        signal = std::make_shared<Signal>();
        _init = signal;
        InitRoutine(signal).Forget();
    }
    return WaitFor(std::move(signal));
}

Task<void> ContentSystem::InitRoutine(std::shared_ptr<Signal> signal) {
    // Try turns an exception from either loader, including one thrown at once by the folder
    // loader, into an outcome, so the signal below is finished on failure as well.
    const tasks::Outcome<void> loaded = co_await tasks::Try([&] {
        if (_remote)
            return LoadRemoteCatalog();
        LoadFolderCatalog();
        return tasks::CompletedTask();
    });
    if (!loaded) {
        if (!loaded.Canceled())
            log::Error("Content initialisation failed: {}", loaded.Message(kUnknownFailure));
        if (_init == signal)
            _init.reset();  // the next call tries again
    } else {
        log::Info("Content catalogue of {} read: {} assets", http::RedactUrl(_settings.location),
                  _catalog->entries().size());
    }
    signal->Finish(loaded.Error());
}

void ContentSystem::LoadFolderCatalog() {
    std::error_code ec;
    const auto root = std::filesystem::canonical(_root, ec);
    if (ec)
        throw ContentCatalogException(
            fmt::format("The content folder {} does not exist", _root.string()));
    // From here on the root has its links resolved. FolderFile relies on this when it compares
    // resolved file paths with it.
    _root = root;
    std::error_code readError;
    const auto text = device::ReadWholeFile(_root / "catalog.json", &readError);
    if (!text)
        throw ContentCatalogException(fmt::format("Cannot read the content catalogue {}: {}",
                                                  (_root / "catalog.json").string(),
                                                  readError.message()));
    _catalog = Catalog::Parse(*text, &_root);
}

// Tries the server first and falls back to the copy kept from an earlier success. A response that
// arrives but does not parse counts as a failure and takes the fallback too.
Task<void> ContentSystem::LoadRemoteCatalog() {
    auto request = http::HttpRequest::Get(_baseUrl + "/catalog.json");
    request.timeout = _settings.catalogTimeout;
    request.cancellation = LifetimeToken();
    std::string failure;
    std::optional<std::string> text;
    try {
        const http::HttpResponse response = co_await Http().SendAsync(std::move(request));
        response.EnsureSuccess();
        _catalog = Catalog::Parse(response.body);
        // Set only after the body has parsed, so a bad response cannot overwrite the last good
        // copy in the cache.
        text = response.body;
    } catch (const tasks::OperationCanceledException&) {
        // A cancellation means the caller is shutting work down, so it does not fall back to the
        // cached copy.
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const auto copy = _cache / "catalog.json";
    if (text) {
        std::error_code ec;
        std::filesystem::create_directories(_cache, ec);
        // Failing to keep the copy only costs the fallback on a later start; the catalogue is
        // already in memory and the load still succeeds.
        if (auto error = device::WriteFileAtomically(copy, *text))
            log::Warning("Cannot keep a copy of the content catalogue: {}", error.message());
        co_return;
    }
    if (auto cached = device::ReadWholeFile(copy)) {
        try {
            _catalog = Catalog::Parse(*cached);
            log::Warning("The content catalogue could not be fetched ({}); using the cached copy",
                         failure);
            co_return;
        } catch (const std::exception&) {
        }
    }
    // Reached when there is no cached copy or it does not parse either. The message carries the
    // original fetch failure, not the problem with the copy.
    throw ContentCatalogException(fmt::format("Cannot load the content catalogue from {}: {}",
                                              http::RedactUrl(_baseUrl), failure));
}

// Answers from the catalogue in memory and does not start loading it, so before initialisation the
// result is empty. LoadResourceLocationsAsync is the variant that waits for the catalogue.
std::vector<ResourceLocation> ContentSystem::Locate(std::string_view keyOrLabel) const {
    std::vector<ResourceLocation> found;
    if (!_catalog)
        return found;
    for (const CatalogEntry* entry : _catalog->Match({std::string(keyOrLabel)}))
        found.push_back({entry->key, entry->type, entry->labels, entry->file, entry->size});
    return found;
}

Task<std::vector<ResourceLocation>> ContentSystem::LoadResourceLocationsAsync(std::string key) {
    if (!_catalog)
        co_await InitializeAsync();
    co_return Locate(key);
}

// ---- files -------------------------------------------------------------------------------------

std::filesystem::path ContentSystem::FolderFile(const CatalogEntry& entry) const {
    std::error_code ec;
    // Resolves ".." and links before the check. An entry file of "../other.json" resolves to a
    // path beside the root and is refused, although the joined text still begins with the root.
    const auto resolved = std::filesystem::weakly_canonical(_root / entry.file, ec);
    if (ec || !IsInsideFolder(_root, resolved))
        throw ContentException(fmt::format("The file '{}' of '{}' lies outside the content folder",
                                           entry.file, entry.key));
    return resolved;
}

// Encodes the path one segment at a time so that the slashes between segments survive. For "ui/big
// icon.json" it appends "/ui" and then "/big%20icon.json".
std::string ContentSystem::FileUrl(const CatalogEntry& entry) const {
    std::string url = _baseUrl;
    std::string_view rest = entry.file;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        url += '/';
        url += http::PercentEncode(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return url;
}

// Hashes a cached file once and then remembers its hash in `_verified`, so later calls only
// compare the size. ReadEntry does not lean on that memory: it hashes the bytes it has read.
bool ContentSystem::CachedAndValid(const CatalogEntry& entry) {
    if (_verified.contains(entry.hash)) {
        std::error_code ec;
        if (std::filesystem::file_size(_cache / entry.hash, ec) ==
                static_cast<std::uintmax_t>(entry.size) &&
            !ec)
            return true;
        // The file has gone or changed size since it was verified, so the record is dropped and
        // the full check below decides.
        _verified.erase(entry.hash);
    }
    const auto file = _cache / entry.hash;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return false;
    if (std::filesystem::file_size(file, ec) != static_cast<std::uintmax_t>(entry.size) ||
        Sha256HexOfFile(file) != entry.hash) {
        log::Warning("The cached file of '{}' is corrupt; it will be fetched again", entry.key);
        // Removed so that the file does not stand in the place of the copy to be fetched. A
        // failure to remove it is ignored here.
        std::filesystem::remove(file, ec);
        return false;
    }
    _verified.insert(entry.hash);
    return true;
}

// A quick check by size alone, without hashing, so true does not prove that the content is intact.
// In folder mode it is true for every key, even one the catalogue does not list.
bool ContentSystem::IsCached(std::string_view key) const {
    if (!_remote)
        return true;
    if (!_catalog)
        return false;
    const CatalogEntry* entry = _catalog->Find(key);
    if (!entry || !entry->HasFile())
        return false;
    std::error_code ec;
    return std::filesystem::file_size(_cache / entry->hash, ec) ==
               static_cast<std::uintmax_t>(entry->size) &&
           !ec;
}

Task<std::string> ContentSystem::ReadEntry(CatalogEntry entry) {
    // Files are read at a frame start, so a load never completes inside the call that started it.
    co_await tasks::NextFrame();
    if (!_remote) {
        const auto file = FolderFile(entry);
        auto bytes = device::ReadWholeFile(file);
        if (!bytes)
            throw ContentException(fmt::format("The file '{}' of '{}' is missing from the content",
                                               entry.file, entry.key));
        // Folder files are checked as strictly as downloaded ones: a file edited without updating
        // its size and hash in the catalogue stops loading.
        if (!Matches(entry, *bytes))
            throw ContentException(
                fmt::format("The file '{}' of '{}' is corrupt: its size or content hash does not "
                            "match the catalogue",
                            entry.file, entry.key));
        co_return std::move(*bytes);
    }
    const auto cached = _cache / entry.hash;
    if (auto bytes = device::ReadWholeFile(cached)) {
        // The check runs on the bytes just read, so what is returned is exactly what was hashed.
        if (Matches(entry, *bytes))
            co_return std::move(*bytes);
        log::Warning("The cached file of '{}' is corrupt; it will be fetched again", entry.key);
        std::error_code ec;
        std::filesystem::remove(cached, ec);
        // The hash must be forgotten along with the file, or CachedAndValid would start from a
        // record of a file that is no longer there.
        _verified.erase(entry.hash);
    }
    co_await WaitFor(GetOrStartFetch(entry));
    // The fetch leaves its result on disk, not in memory. The file is read and checked again
    // because it may have been cleared or altered between the download and this point.
    auto bytes = device::ReadWholeFile(cached);
    if (!bytes || !Matches(entry, *bytes))
        throw ContentException(fmt::format(
            "The cached file of '{}' is missing or corrupt after its download", entry.key));
    co_return std::move(*bytes);
}

// Fetches are keyed by content hash, not by asset key, so two entries with identical content share
// one transfer.
std::shared_ptr<ContentSystem::Fetch> ContentSystem::GetOrStartFetch(const CatalogEntry& entry) {
    if (auto it = _fetches.find(entry.hash); it != _fetches.end())
        return it->second;
    auto fetch = std::make_shared<Fetch>();
    // Stored before the routine starts. If the routine ended at once, it would have to find this
    // entry in order to erase it; added afterwards, a finished fetch would stay in the map.
    _fetches.emplace(entry.hash, fetch);
    FetchRoutine(fetch, entry).Forget();
    return fetch;
}

// Downloads to a temporary name, checks the content, then renames it to its hash. Failures are
// kept in `error` and handed to the waiters through Finish, so a loader or download worker
// receives them from WaitFor.
Task<void> ContentSystem::FetchRoutine(std::shared_ptr<Fetch> fetch, CatalogEntry entry) {
    std::exception_ptr error;
    const auto temporary = _cache / "tmp" / (entry.hash + ".download");
    try {
        http::DownloadRequest request;
        request.url = FileUrl(entry);
        request.destination = temporary;
        // Caps the transfer at the size the catalogue gives.
        request.maxBytes = entry.size;
        request.stallTimeout = _settings.stallTimeout;
        request.cancellation = LifetimeToken();
        request.onProgress = [fetch](http::DownloadProgress progress) {
            fetch->received = progress.receivedBytes;
        };
        co_await Http().DownloadFileAsync(std::move(request));
        if (Sha256HexOfFile(temporary) != entry.hash ||
            std::filesystem::file_size(temporary) != static_cast<std::uintmax_t>(entry.size))
            throw ContentException("the file does not match its content hash in the catalogue");
        // The final name appears only after the check, so a partly received file is not found
        // under its hash by a reader of the cache.
        std::filesystem::rename(temporary, _cache / entry.hash);
        _verified.insert(entry.hash);
        fetch->received = entry.size;
    } catch (const tasks::OperationCanceledException&) {
        // Cancellation keeps its own type, so that waiters and the logging below can tell it from
        // a real failure. Other errors are wrapped with the key and file.
        error = std::current_exception();
    } catch (const std::exception& e) {
        error = std::make_exception_ptr(ContentException(
            fmt::format("Cannot download '{}' ({}): {}", entry.key, entry.file, e.what())));
    }
    std::error_code ec;
    // After a successful rename there is nothing left under this name; after a failure this clears
    // the partial file.
    std::filesystem::remove(temporary, ec);
    // The entry leaves the map before the waiters are woken, so one that tries again after a
    // failure starts a new transfer instead of joining the finished one.
    if (auto it = _fetches.find(entry.hash); it != _fetches.end() && it->second == fetch)
        _fetches.erase(it);
    if (error && !tasks::IsCancellation(error))
        log::Error("{}", tasks::ErrorText(error, kUnknownFailure));
    fetch->Finish(error);
}

// ---- downloads ---------------------------------------------------------------------------------

std::vector<CatalogEntry> ContentSystem::PendingEntries(const std::vector<std::string>& keys) {
    std::vector<CatalogEntry> pending;
    if (!_remote || !_catalog)
        return pending;
    // Keys are matched one at a time here only to warn about those that find nothing; the combined
    // match below builds the result.
    for (const auto& key : keys)
        if (_catalog->Match({key}).empty())
            log::Warning("Content key or label '{}' matches nothing in the catalogue", key);
    std::unordered_set<std::string> hashes;
    for (const CatalogEntry* entry : _catalog->Match(keys)) {
        // Entries with the same hash share one cache file and are counted once: two keys for the
        // same 500-byte content add 500 bytes, not 1000.
        if (!entry->HasFile() || !hashes.insert(entry->hash).second)
            continue;
        if (!CachedAndValid(*entry))
            pending.push_back(*entry);
    }
    return pending;
}

Task<std::int64_t> ContentSystem::GetDownloadSizeAsync(std::vector<std::string> keys) {
    if (!_catalog)
        co_await InitializeAsync();
    co_return TotalSize(PendingEntries(keys));
}

DownloadHandle ContentSystem::DownloadDependenciesAsync(std::vector<std::string> keys) {
    auto state = std::make_shared<detail::DownloadState>();
    // The list holds downloads weakly, so states that no one uses any more are swept out whenever
    // a new download begins.
    std::erase_if(_downloads, [](const auto& weak) { return weak.expired(); });
    _downloads.push_back(state);
    DownloadRoutine(state, std::move(keys)).Forget();
    return DownloadHandle(state);
}

// Works out the missing files, runs the workers over them and settles the state with the outcome.
// An empty list succeeds at once with a total of 0 bytes.
Task<void> ContentSystem::DownloadRoutine(std::shared_ptr<detail::DownloadState> state,
                                          std::vector<std::string> keys) {
    std::exception_ptr error;
    try {
        if (!_catalog)
            co_await InitializeAsync();
        auto queue = std::make_shared<DownloadQueue>();
        queue->entries = PendingEntries(keys);
        state->totalBytes = TotalSize(queue->entries);
        if (!queue->entries.empty()) {
            log::Info("Content download of {} files, {} bytes", queue->entries.size(),
                      state->totalBytes);
            std::vector<Task<void>> workers;
            // There are never more workers than files: 3 files with a limit of 8 start 3 workers,
            // and 20 files with a limit of 4 start 4.
            const std::size_t count = std::min<std::size_t>(
                queue->entries.size(), static_cast<std::size_t>(_settings.maxConcurrentDownloads));
            for (std::size_t i = 0; i < count; ++i)
                workers.push_back(DownloadWorker(state, queue));
            co_await tasks::WhenAll(std::move(workers));
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Workers leave quietly when the handle is released, so a run without an error may still be
    // incomplete; it is reported as cancelled, not as success.
    if (!error && state->IsReleased())
        error = std::make_exception_ptr(tasks::OperationCanceledException());
    if (error) {
        if (!tasks::IsCancellation(error))
            log::Error("Content download failed: {}", tasks::ErrorText(error, kUnknownFailure));
        state->Fail(error);
    } else {
        state->Succeed(nullptr);
    }
}

// Takes entries off the shared queue until it is empty, stopped or the handle is released. A
// release does not break off the fetch being awaited, since a load or another download may be
// sharing it.
Task<void> ContentSystem::DownloadWorker(std::shared_ptr<detail::DownloadState> state,
                                         std::shared_ptr<DownloadQueue> queue) {
    while (!queue->stop && !state->IsReleased() && queue->next < queue->entries.size()) {
        const CatalogEntry entry = queue->entries[queue->next++];
        // A load may have fetched this file since the list was made. It is then entered as fully
        // received, so a 1000-byte file counts 1000 of its 1000 bytes.
        if (CachedAndValid(entry)) {
            state->items.push_back({entry.size, [size = entry.size] { return size; }});
            continue;
        }
        auto fetch = GetOrStartFetch(entry);
        state->items.push_back({entry.size, [fetch] {
                                    return fetch->done && !fetch->error ? INT64_MAX
                                                                        : fetch->received;
                                }});
        try {
            co_await WaitFor(fetch);
        } catch (...) {
            // Keeps the other workers from taking further files; each still waits for the fetch it
            // has in hand. The rethrow carries the failure to DownloadRoutine.
            queue->stop = true;
            throw;
        }
    }
}

Task<void> ContentSystem::ClearDependencyCacheAsync(std::vector<std::string> keys) {
    if (!_catalog)
        co_await InitializeAsync();
    // In folder mode the files are the content itself and not copies, so nothing is removed.
    if (!_remote)
        co_return;
    std::size_t removed = 0;
    for (const CatalogEntry* entry : _catalog->Match(keys)) {
        if (!entry->HasFile())
            continue;
        std::error_code ec;
        // Counts only files that were really there, so entries sharing one hash add one at most.
        if (std::filesystem::remove(_cache / entry->hash, ec))
            ++removed;
        _verified.erase(entry->hash);
    }
    log::Info("Content cache: {} files removed", removed);
}

void ContentSystem::ClearCache() {
    std::error_code ec;
    // This takes the whole folder, including the kept catalogue copy that LoadRemoteCatalog falls
    // back on. The catalogue in memory is untouched.
    std::filesystem::remove_all(_cache, ec);
    if (ec)
        log::Warning("Cannot clear the content cache {}: {}", _cache.string(), ec.message());
    // Cleared even if the removal failed part way; files that are left are simply hashed again
    // before they count as valid.
    _verified.clear();
}

// ---- loads -------------------------------------------------------------------------------------

OperationHandle ContentSystem::StartLoad(std::string key, TypeCheck check, std::string typeName,
                                         bool tryLoad) {
    // The state takes a copy of the key because the key itself is moved into the routine on the
    // next line.
    auto state = std::make_shared<detail::OperationState>(key);
    LoadRoutine(state, std::move(key), check, std::move(typeName), tryLoad).Forget();
    return OperationHandle(state);
}

// Takes the asset from the loaded ones, joins a decode in progress or starts one, then checks its
// type and attaches the handle. An unknown key or a wrong type is collected in `missing`, apart
// from real errors, because `tryLoad` turns only those into a null success; a corrupt file or
// failed download still fails.
Task<void> ContentSystem::LoadRoutine(std::shared_ptr<detail::OperationState> state,
                                      std::string key, TypeCheck check, std::string typeName,
                                      bool tryLoad) {
    std::exception_ptr error;
    std::shared_ptr<engine::Object> asset;
    std::string missing;
    try {
        if (!_catalog)
            co_await InitializeAsync();
        const CatalogEntry* entry = _catalog->Find(key);
        if (!entry || !entry->HasFile()) {
            missing =
                fmt::format("No {} with the key '{}' is in the content catalogue", typeName, key);
        } else if (auto loaded = _loaded.find(key); loaded != _loaded.end()) {
            // Already held by another handle, so nothing is read or decoded again and both handles
            // share the same object.
            asset = loaded->second.asset;
        } else {
            std::shared_ptr<Signal> job;
            if (auto running = _decoding.find(key); running != _decoding.end()) {
                job = running->second;
            } else {
                job = std::make_shared<Signal>();
                // Stored before the decode starts, so that loads arriving meanwhile find it and
                // DecodeRoutine can erase it when it ends.
                _decoding.emplace(key, job);
                DecodeRoutine(job, key).Forget();
            }
            co_await WaitFor(job);
            asset = job->asset;
        }
        // The check needs the decoded object, so asking for the wrong type costs a full read and
        // decode before it is refused.
        if (missing.empty() && !check(asset.get()))
            missing = fmt::format("The content '{}' is a {}, not a {}", key, entry->type, typeName);
    } catch (...) {
        error = std::current_exception();
    }
    if (state->IsReleased()) {
        // Released while loading: nothing is held for it.
        state->Fail(std::make_exception_ptr(tasks::OperationCanceledException()));
    } else if (error) {
        state->Fail(error);
    } else if (!missing.empty()) {
        if (tryLoad)
            state->Succeed(nullptr);
        else
            state->Fail(std::make_exception_ptr(InvalidKeyException(missing)));
    } else {
        // The release action must be in place before Succeed, since a waiter may release the
        // handle as soon as it has the result.
        Attach(state, key, asset);
        state->Succeed(std::move(asset));
    }
}

// Reads and decodes one asset for all the loads waiting on `job`. It does not add the asset to
// `_loaded`; each waiter does that through Attach, so if every handle was released meanwhile
// nothing keeps the asset here.
Task<void> ContentSystem::DecodeRoutine(std::shared_ptr<Signal> job, std::string key) {
    std::exception_ptr error;
    try {
        const CatalogEntry entry = *_catalog->Find(key);
        const std::string bytes = co_await ReadEntry(entry);
        const auto decoder = _decoders.find(entry.type);
        if (decoder == _decoders.end())
            throw ContentException(
                fmt::format("No decoder is registered for the type '{}' of '{}'", entry.type, key));
        try {
            job->asset = decoder->second(DecodeContext{entry, bytes});
        } catch (const std::exception& e) {
            // Adds the key and type to the decoder's own message, which knows neither where the
            // bytes came from nor who asked.
            throw ContentException(
                fmt::format("Cannot decode '{}' ({}): {}", key, entry.type, e.what()));
        }
        if (!job->asset)
            throw ContentException(fmt::format("Cannot decode '{}' ({})", key, entry.type));
        // A name given by the decoder is kept; only an unnamed asset takes its key as its name.
        if (job->asset->name().empty())
            job->asset->SetName(key);
        ++_decodeCount;
    } catch (...) {
        error = std::current_exception();
    }
    // Erased before the waiters are woken, so a load that begins after a failure decodes afresh.
    // Those already waiting hold `job` themselves.
    _decoding.erase(key);
    if (error && !tasks::IsCancellation(error))
        log::Error("Content load of '{}' failed: {}", key,
                   tasks::ErrorText(error, kUnknownFailure));
    job->Finish(error);
}

// Adds one reference to the key. Two loads of the same key leave two handles and a ReferenceCount
// of 2; the first release brings it to 1, and the second erases the entry with the system's hold
// on the asset.
void ContentSystem::Attach(const std::shared_ptr<detail::OperationState>& state,
                           const std::string& key, std::shared_ptr<engine::Object> asset) {
    Loaded& loaded = _loaded[key];
    if (!loaded.asset)
        loaded.asset = std::move(asset);
    loaded.handles.push_back(state);
    std::weak_ptr<ContentSystem> weak = weak_from_this();
    // Used only as an identity to find the handle in the list. Capturing the shared pointer would
    // make the state own itself through its release action.
    const detail::OperationState* raw = state.get();
    state->SetReleaseAction([weak, key, raw] {
        if (auto self = weak.lock())
            self->Detach(key, raw);
    });
}

// Finding no entry is normal once the lists have been cleared, and is ignored.
void ContentSystem::Detach(const std::string& key, const detail::OperationState* state) {
    const auto it = _loaded.find(key);
    if (it == _loaded.end())
        return;
    auto& handles = it->second.handles;
    std::erase_if(handles, [state](const auto& h) { return h.get() == state; });
    if (handles.empty())
        _loaded.erase(it);
}

// Gives up one reference, the most recently attached handle, so an asset loaded three times needs
// three calls.
bool ContentSystem::ReleaseAsset(const engine::Object* asset) {
    if (!asset)
        return false;
    for (auto& [key, loaded] : _loaded) {
        if (loaded.asset.get() == asset && !loaded.handles.empty()) {
            // This copy keeps the state alive while its release action removes it from `handles`.
            auto state = loaded.handles.back();
            state->Release();
            // Returns without going on with the loop, because Detach may just have erased the
            // entry it stands on.
            return true;
        }
    }
    log::Warning("ReleaseAsset: '{}' is not a loaded content asset", asset->name());
    return false;
}

int ContentSystem::ReferenceCount(std::string_view key) const {
    const auto it = _loaded.find(std::string(key));
    return it == _loaded.end() ? 0 : static_cast<int>(it->second.handles.size());
}

// ---- instances ---------------------------------------------------------------------------------

Handle<engine::GameObject> ContentSystem::InstantiateAsync(std::string key,
                                                           engine::Vector3 position,
                                                           engine::GameObject* parent) {
    auto state = std::make_shared<detail::OperationState>(key);
    // The parent is passed as an owning pointer so that the object stays in memory during the wait
    // for the catalogue. It can still be destroyed as a game object, which the routine checks.
    InstantiateRoutine(state, std::move(key), position, parent ? parent->ptr() : nullptr).Forget();
    return Handle<engine::GameObject>(state);
}

Handle<engine::GameObject> ContentSystem::InstantiateAsync(const AssetReference& reference,
                                                           engine::Vector3 position,
                                                           engine::GameObject* parent) {
    return InstantiateAsync(reference.RuntimeKey(), position, parent);
}

// Needs the template from two sides: the catalogue must list the key with the prefab type, and
// code must have supplied the prefab through RegisterPrefab. Templates do not pass through
// `_loaded` or the decoders.
Task<void> ContentSystem::InstantiateRoutine(std::shared_ptr<detail::OperationState> state,
                                             std::string key, engine::Vector3 position,
                                             std::shared_ptr<engine::GameObject> parent) {
    std::exception_ptr error;
    std::shared_ptr<engine::GameObject> instance;
    try {
        if (!_catalog)
            co_await InitializeAsync();
        const CatalogEntry* entry = _catalog->Find(key);
        if (!entry || entry->type != kPrefabType)
            throw InvalidKeyException(
                fmt::format("No template with the key '{}' is in the content catalogue", key));
        const auto prefab = _prefabs.find(key);
        if (prefab == _prefabs.end() || !prefab->second.IsValid())
            throw ContentException(fmt::format(
                "The template '{}' is in the content catalogue but no code registered it", key));
        if (parent && parent->IsDestroyed())
            throw ContentException(
                fmt::format("The parent of the new instance of '{}' was destroyed", key));
        // Released before anything was made, so no object is created that would have to be
        // destroyed straight away.
        if (!state->IsReleased())
            instance = engine::Instantiate(prefab->second, position, parent.get());
    } catch (...) {
        error = std::current_exception();
    }
    if (state->IsReleased()) {
        state->Fail(std::make_exception_ptr(tasks::OperationCanceledException()));
        co_return;
    }
    if (error) {
        log::Error("Instantiating '{}' failed: {}", key, tasks::ErrorText(error, kUnknownFailure));
        state->Fail(error);
        co_return;
    }
    _instances.push_back(state);
    std::weak_ptr<ContentSystem> weak = weak_from_this();
    const detail::OperationState* raw = state.get();
    // Held weakly so that the release action does not keep the object alive, and so that it can
    // tell when the object has already gone.
    std::weak_ptr<engine::GameObject> object = instance;
    state->SetReleaseAction([weak, raw, object] {
        // The release may itself come from the object's destruction, in which case it must not be
        // destroyed a second time.
        if (auto go = object.lock(); go && !go->IsDestroyed())
            engine::GameObject::Destroy(go);
        if (auto self = weak.lock())
            self->DetachInstance(raw);
    });
    // However the instance goes, its handle goes with it.
    OperationHandle(state).ReleaseWith(*instance);
    // Done last, when the state is listed and its release action is set, so a waiter may release
    // the instance at once.
    state->Succeed(std::move(instance));
}

void ContentSystem::DetachInstance(const detail::OperationState* state) {
    std::erase_if(_instances, [state](const auto& s) { return s.get() == state; });
}

bool ContentSystem::ReleaseInstance(engine::GameObject* instance) {
    if (!instance)
        return false;
    for (const auto& state : _instances) {
        if (state->Result().get() == instance) {
            // The copy keeps the state alive while DetachInstance erases it from the list, and the
            // return follows because that erasure invalidates the loop.
            auto keep = state;
            keep->Release();
            return true;
        }
    }
    // An instance that is already destroyed has taken its handle with it, so not finding it is
    // expected and gives no warning.
    if (!instance->IsDestroyed())
        log::Warning("ReleaseInstance: '{}' was not made by the content system", instance->name());
    return false;
}

void ContentSystem::ReleaseAll() {
    // Stops the transfers under way first; the new source then gives later requests a token that
    // is not cancelled, so the system stays usable.
    _lifetime->Cancel();
    _lifetime = std::make_shared<tasks::CancellationTokenSource>();
    // The handles are copied out before any is released, because each release action removes its
    // state from `_loaded` or `_instances`, which would break a loop over them. The copies also
    // keep the states alive until the end.
    std::vector<std::shared_ptr<detail::OperationState>> states;
    for (auto& [key, loaded] : _loaded)
        states.insert(states.end(), loaded.handles.begin(), loaded.handles.end());
    states.insert(states.end(), _instances.begin(), _instances.end());
    for (const auto& weak : _downloads)
        if (auto download = weak.lock())
            states.push_back(download);
    for (const auto& state : states)
        state->Release();
    _loaded.clear();
    _instances.clear();
    _downloads.clear();
}

}  // namespace gorvane::content
