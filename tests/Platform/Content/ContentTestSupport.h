#pragma once
// Content tests: a temporary content folder built file by file with its catalogue, a cache
// folder, and a loopback server that can serve the folder.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Platform/Content/ContentSystem.h"
#include "Platform/Content/Hash.h"
#include "tests/Platform/Http/HttpTestSupport.h"

namespace gorvane::testing {

// A content folder: add files, then write the catalogue that lists them.
class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path root) : _root(std::move(root)) {
        std::filesystem::create_directories(_root);
    }
    const std::filesystem::path& root() const { return _root; }

    // Adds an asset with its file; the catalogue gets the file's true size and hash unless
    // `listedContents` says what the catalogue should believe the file holds.
    void Add(std::string key, std::string type, std::vector<std::string> labels, std::string file,
             const std::string& contents, const std::string* listedContents = nullptr) {
        const auto path = _root / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        const std::string& listed = listedContents ? *listedContents : contents;
        _assets.push_back({{"key", key},
                           {"type", type},
                           {"labels", labels},
                           {"file", file},
                           {"size", listed.size()},
                           {"hash", content::Sha256Hex(listed)}});
    }
    // An entry written as given (for malformed entries).
    void AddRaw(nlohmann::json entry) { _assets.push_back(std::move(entry)); }
    void AddPrefab(std::string key, std::vector<std::string> labels) {
        _assets.push_back({{"key", key}, {"type", "Prefab"}, {"labels", labels}});
    }
    void WriteCatalog() const {
        nlohmann::json document = {
            {"formatVersion", 1}, {"contentVersion", "t"}, {"assets", _assets}};
        std::ofstream(_root / "catalog.json") << document.dump(2);
    }

private:
    std::filesystem::path _root;
    std::vector<nlohmann::json> _assets;
};

inline std::string AtlasJson(std::vector<std::string> names) {
    nlohmann::json sprites = nlohmann::json::array();
    for (std::size_t i = 0; i < names.size(); ++i)
        sprites.push_back({{"name", names[i]}, {"rect", {i * 16, 0, 16, 16}}});
    return nlohmann::json{
        {"texture", {{"name", "t"}, {"width", 16 * names.size()}, {"height", 16}}},
        {"sprites", sprites}}
        .dump();
}

class ContentTest : public LoopbackWorldTest {
protected:
    ContentTest()
        : base(std::filesystem::temp_directory_path() /
               ("gorvane-content-" + std::to_string(::getpid()) + "-" +
                std::to_string(++Counter()))),
          folder(base / "content") {
        std::filesystem::remove_all(base / "cache");
    }
    ~ContentTest() override {
        content.reset();
        std::filesystem::remove_all(base);
    }

    static int& Counter() {
        static int counter = 0;
        return counter;
    }

    // A content system over the folder (or the server's view of it when `remote`).
    std::shared_ptr<content::ContentSystem> Make(bool remote) {
        content::ContentSettings settings;
        settings.location = remote ? Url("/content") : folder.root().string();
        settings.cacheFolder = base / "cache";
        settings.maxConcurrentDownloads = 2;
        return content::ContentSystem::Create(std::move(settings));
    }

    void ServeFolder() { server.ServeFolder("/content/", folder.root()); }

    // Files in the cache, the temporary folder's included.
    std::size_t CachedFileCount() const {
        std::size_t n = 0;
        std::error_code ec;
        if (!std::filesystem::exists(base / "cache"))
            return 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(base / "cache", ec))
            if (e.is_regular_file() && e.path().filename() != "catalog.json")
                ++n;
        return n;
    }

    std::filesystem::path base;
    ContentFolder folder;
    std::shared_ptr<content::ContentSystem> content;
};

}  // namespace gorvane::testing
