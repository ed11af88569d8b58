#pragma once
// Data assets: JSON files under one data folder, laid out as
// <root>/<Type>/<Name>.json and loaded by type and name.
//
// The folder is listed once (and again on Rescan) into a catalogue of types
// and names; the default folder is listed once per process and shared by every
// catalogue made without a root (a Rescan of one of them lists it again for all
// that are made after). Loading looks the type and the name up in that catalogue; they
// never become part of a path, so "../x", "a/b" or "" are simply not found.
//
// The root is GORVANE_DATA_DIR when set, else the repository's data folder.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Json/Json.h"

namespace gorvane::data {

// A data asset exists but cannot be read as the type asked for.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A type loads by type name when it states it:
//   static constexpr std::string_view AssetType = "ServerSettings";
template <class T>
concept DataAsset = requires {
    { T::AssetType } -> std::convertible_to<std::string_view>;
};

class DataAssets {
public:
    // GORVANE_DATA_DIR when set and not empty, else <source dir>/data.
    static std::filesystem::path DefaultRoot();

    // The default folder's shared listing.
    DataAssets();
    explicit DataAssets(std::filesystem::path root);

    const std::filesystem::path& Root() const noexcept { return _root; }

    // Lists the folder again (files added or removed since are seen).
    void Rescan();

    // Type folders and the asset names of one type, sorted.
    std::vector<std::string> Types() const;
    std::vector<std::string> Names(std::string_view type) const;
    bool Contains(std::string_view type, std::string_view name) const;

    // The file's text, or nothing when the asset is not in the catalogue or
    // cannot be read (logged).
    std::optional<std::string> ReadText(std::string_view type, std::string_view name) const;

    // The asset read as T; nullptr when it is not in the catalogue. Throws
    // DataError when its text is not a valid document of T. When T has
    // `void AfterLoad()`, it is called on the loaded value.
    template <class T>
    std::shared_ptr<T> Load(std::string_view type, std::string_view name) const {
        std::optional<std::string> text = ReadText(type, name);
        if (!text) {
            return nullptr;
        }
        std::shared_ptr<T> asset;
        try {
            asset = std::make_shared<T>(json::FromJson<T>(*text));
        } catch (const json::JsonError& error) {
            throw DataError("Data asset " + std::string(type) + "/" + std::string(name) +
                            " is not valid: " + error.what());
        }
        if constexpr (requires(T & value) { value.AfterLoad(); }) {
            asset->AfterLoad();
        }
        return asset;
    }

    template <DataAsset T>
    std::shared_ptr<T> Load(std::string_view name) const {
        return Load<T>(T::AssetType, name);
    }

private:
    // type -> name -> the file's path
    using Catalogue =
        std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;
    static std::shared_ptr<const Catalogue> List(const std::filesystem::path& root);

    std::filesystem::path _root;
    bool _shared = false;
    std::shared_ptr<const Catalogue> _catalogue;
};

}  // namespace gorvane::data
