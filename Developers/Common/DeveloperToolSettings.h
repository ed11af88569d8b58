#pragma once
// The settings of the developer tools (data/DeveloperToolSettings/Default.json): the sample IPFS
// picture's content id, the IPFS HTTP gateway's base URL (ending in "/ipfs/") and the picture
// CDN's base URL (ending in "/").
#include <memory>
#include <string>
#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane {

struct DeveloperToolSettings {
    static constexpr std::string_view AssetType = "DeveloperToolSettings";

    std::string ipfsContentId;
    std::string ipfsGatewayBaseUrl;
    std::string pictureCdnBaseUrl;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&DeveloperToolSettings::ipfsContentId, "ipfsContentId"},
            json::Field{&DeveloperToolSettings::ipfsGatewayBaseUrl, "ipfsGatewayBaseUrl"},
            json::Field{&DeveloperToolSettings::pictureCdnBaseUrl, "pictureCdnBaseUrl"},
        };
    }

    // The Default asset; empty settings when it is missing or unreadable.
    static DeveloperToolSettings Load() {
        try {
            if (auto loaded = data::DataAssets().Load<DeveloperToolSettings>("Default"))
                return *loaded;
        } catch (const data::DataError& e) {
            log::Error("DeveloperToolSettings: {}", e.what());
        }
        return {};
    }
};

}  // namespace gorvane
