#include "Platform/Data/DataAssets.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>

#include "Platform/Log/Log.h"

#ifndef GORVANE_SOURCE_DIR
#define GORVANE_SOURCE_DIR "."
#endif

namespace gorvane::data {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Extension = ".json";

// The shared listing of the default folder, by root (the environment may name another one).
struct SharedListing {
    std::mutex mutex;
    fs::path root;
    std::shared_ptr<const void> catalogue;
};

SharedListing& Shared() {
    static SharedListing shared;
    return shared;
}

}  // namespace

fs::path DataAssets::DefaultRoot() {
    const char* overridden = std::getenv("GORVANE_DATA_DIR");
    if (overridden != nullptr && *overridden != '\0') {
        return fs::path(overridden);
    }
    return fs::path(GORVANE_SOURCE_DIR "/data");
}

DataAssets::DataAssets() : _root(DefaultRoot()), _shared(true) {
    SharedListing& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (shared.catalogue && shared.root == _root) {
        _catalogue = std::static_pointer_cast<const Catalogue>(shared.catalogue);
        return;
    }
    _catalogue = List(_root);
    shared.root = _root;
    shared.catalogue = _catalogue;
}

DataAssets::DataAssets(fs::path root) : _root(std::move(root)) {
    Rescan();
}

void DataAssets::Rescan() {
    _catalogue = List(_root);
    if (!_shared)
        return;
    SharedListing& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.root = _root;
    shared.catalogue = _catalogue;
}

std::shared_ptr<const DataAssets::Catalogue> DataAssets::List(const fs::path& root) {
    auto catalogue = std::make_shared<Catalogue>();
    std::error_code error;
    fs::directory_iterator types(root, error);
    if (error) {
        log::Warning("Data folder {} cannot be listed: {}", root.string(), error.message());
        return catalogue;
    }
    for (const fs::directory_entry& typeEntry : types) {
        if (!typeEntry.is_directory(error)) {
            continue;
        }
        auto& names = (*catalogue)[typeEntry.path().filename().string()];
        fs::directory_iterator files(typeEntry.path(), error);
        if (error) {
            log::Warning("Data folder {} cannot be listed: {}", typeEntry.path().string(),
                         error.message());
            continue;
        }
        for (const fs::directory_entry& file : files) {
            std::string fileName = file.path().filename().string();
            if (!file.is_regular_file(error) || fileName.size() <= Extension.size() ||
                fileName.compare(fileName.size() - Extension.size(), Extension.size(), Extension) !=
                    0) {
                continue;
            }
            names.emplace(fileName.substr(0, fileName.size() - Extension.size()), file.path());
        }
    }
    return catalogue;
}

std::vector<std::string> DataAssets::Types() const {
    std::vector<std::string> types;
    for (const auto& [type, names] : *_catalogue) {
        types.push_back(type);
    }
    return types;
}

std::vector<std::string> DataAssets::Names(std::string_view type) const {
    std::vector<std::string> result;
    auto found = _catalogue->find(type);
    if (found != _catalogue->end()) {
        for (const auto& [name, file] : found->second) {
            result.push_back(name);
        }
    }
    return result;
}

bool DataAssets::Contains(std::string_view type, std::string_view name) const {
    auto found = _catalogue->find(type);
    return found != _catalogue->end() && found->second.find(name) != found->second.end();
}

std::optional<std::string> DataAssets::ReadText(std::string_view type,
                                                std::string_view name) const {
    auto foundType = _catalogue->find(type);
    if (foundType == _catalogue->end()) {
        return std::nullopt;
    }
    auto foundName = foundType->second.find(name);
    if (foundName == foundType->second.end()) {
        return std::nullopt;
    }
    std::ifstream stream(foundName->second, std::ios::binary);
    if (!stream) {
        log::Warning("Data asset {}/{} cannot be opened", type, name);
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    if (stream.bad()) {
        log::Warning("Data asset {}/{} cannot be read", type, name);
        return std::nullopt;
    }
    return std::move(text).str();
}

}  // namespace gorvane::data
