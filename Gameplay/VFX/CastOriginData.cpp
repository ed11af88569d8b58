/*
 * Reads cast origin lists from a JSON data asset and turns such lists into lookup maps. Load
 * yields either a complete asset or null with a logged error. It does not look for duplicates: a
 * type listed twice loads normally and throws once a map is built from that list.
 */
#include "Gameplay/VFX/CastOriginData.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "Gameplay/VFX/VfxJson.h"
#include "Platform/Data/DataAssets.h"
#include "Platform/Log/Log.h"

namespace gorvane {

CastOriginMap CastOriginData::GetCastOriginsDictionary(const std::vector<CastOrigin>& list) {
    CastOriginMap map;
    for (const CastOrigin& origin : list) {
        // emplace refuses an existing key, which is how a repeated type is detected.
        if (!map.emplace(origin.originType, origin.originPosition).second)
            throw VfxConfigurationError(fmt::format("The cast origin {} is listed twice",
                                                    json::EnumName(origin.originType)));
    }
    return map;
}

std::shared_ptr<CastOriginData> CastOriginData::Load(std::string_view name) {
    const data::DataAssets assets;
    const auto text = assets.ReadText(AssetType, name);
    if (!text) {
        log::Error("No CastOriginData named '{}'", name);
        return nullptr;
    }
    try {
        const auto document = nlohmann::json::parse(*text);
        auto data = std::make_shared<CastOriginData>();
        data->SetName(std::string(name));
        auto readList = [](const nlohmann::json& list) {
            std::vector<CastOrigin> origins;
            // An item without either key makes at() throw, so one bad item rejects the whole
            // asset.
            for (const auto& item : list)
                origins.push_back({vfxjson::Enum<VfxOriginType>(item.at("originType")),
                                   vfxjson::Vector(item.at("originPosition"))});
            return origins;
        };
        // A missing list is not an error and reads as empty.
        data->_monsterCastOrigins =
            readList(document.value("_monsterCastOrigins", nlohmann::json::array()));
        data->_screenCastOrigins =
            readList(document.value("_screenCastOrigins", nlohmann::json::array()));
        return data;
    } catch (const std::exception& e) {
        log::Error("CastOriginData '{}' is not valid: {}", name, e.what());
        return nullptr;
    }
}

}  // namespace gorvane
