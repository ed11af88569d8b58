/*
 * Reads a named JSON asset into a private record and copies its text into a new engine data asset,
 * so callers do not depend on the file layout. A thrown data error and an empty result both end as
 * a log line and null.
 */
#include "Gameplay/Loader/AssetPreLoaderConfig.h"

#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

struct AssetPreLoaderConfigFile {
    json::Text AssetLabelReference;
    std::vector<json::Text> AssetKeys;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AssetPreLoaderConfigFile::AssetLabelReference, "AssetLabelReference"},
            json::Field{&AssetPreLoaderConfigFile::AssetKeys, "AssetKeys"},
        };
    }
};

}  // namespace

std::shared_ptr<AssetPreLoaderConfig> AssetPreLoaderConfig::Load(const data::DataAssets& assets,
                                                                 std::string_view name) {
    std::shared_ptr<AssetPreLoaderConfigFile> file;
    try {
        file = assets.Load<AssetPreLoaderConfigFile>(AssetType, name);
    } catch (const data::DataError& error) {
        log::Error("{}", error.what());
        return nullptr;
    }
    if (!file) {
        log::Error("No AssetPreLoaderConfig named '{}'", name);
        return nullptr;
    }
    auto config = std::make_shared<AssetPreLoaderConfig>();
    config->SetName(std::string(name));
    config->AssetLabelReference = content::AssetLabelReference(file->AssetLabelReference.Str());
    // Order and repeats are kept as written. FetchObjects of the preloaders relies on that order
    // and rejects a repeated key there, not here.
    for (const auto& key : file->AssetKeys)
        config->AssetKeys.push_back(key.Str());
    return config;
}

}  // namespace gorvane
