#pragma once
// Designer data of a preloader: the content label it stands for and the keys it preloads.
// Stored as data/AssetPreLoaderConfig/<Name>.json:
//   {"AssetLabelReference": "MonsterMaterials", "AssetKeys": ["MonColorMat", ...]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Content/AssetReference.h"
#include "Platform/Engine/Assets.h"

namespace gorvane::data {
class DataAssets;
}

namespace gorvane {

class AssetPreLoaderConfig : public engine::DataAsset {
public:
    content::AssetLabelReference AssetLabelReference;
    std::vector<std::string> AssetKeys;

    static constexpr std::string_view AssetType = "AssetPreLoaderConfig";
    // None (and an error line) when there is no such asset or it is not valid.
    static std::shared_ptr<AssetPreLoaderConfig> Load(const data::DataAssets& assets,
                                                      std::string_view name);
};

}  // namespace gorvane
