/*
 * Reads a named settings asset into a private file record and copies its fields into a new
 * AnalyticsData. JsonMembers ties the record's fields to their JSON names. A failed read and an
 * absent asset both end in null, so callers have to check the result.
 */
#include "Backend/Systems/Analytics/AnalyticsDataFile.h"

#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Types.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace {

// The file form of an AnalyticsData.
struct AnalyticsDataFile {
    json::Secret _devKey;
    json::Text _iosAppId;
    bool _getConversionData = false;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AnalyticsDataFile::_devKey, "_devKey"},
            json::Field{&AnalyticsDataFile::_iosAppId, "_iosAppId"},
            json::Field{&AnalyticsDataFile::_getConversionData, "_getConversionData"}};
    }
};

}  // namespace

std::shared_ptr<AnalyticsData> LoadAnalyticsData(std::string_view name) {
    std::shared_ptr<AnalyticsDataFile> file;
    try {
        file = data::DataAssets().Load<AnalyticsDataFile>("AnalyticsData", name);
    } catch (const std::exception& e) {
        // The message names the asset and the exception text, not the loaded fields.
        log::Error("AnalyticsData '{}' could not be read: {}", name, e.what());
        return nullptr;
    }
    if (!file) {
        log::Error("No AnalyticsData named '{}'", name);
        return nullptr;
    }
    auto analyticsData = std::make_shared<AnalyticsData>();
    analyticsData->SetName(std::string(name));
    // Unwraps the secret: from here on the key is held by the AnalyticsData.
    analyticsData->_devKey = file->_devKey.Reveal();
    analyticsData->_iosAppId = file->_iosAppId.Str();
    analyticsData->_getConversionData = file->_getConversionData;
    return analyticsData;
}

}  // namespace gorvane
