#pragma once
#include <string>

#include "Platform/Engine/Assets.h"

namespace gorvane {

// Keys of the install-attribution service, set by designers.
class AnalyticsData : public engine::DataAsset {
public:
    std::string _devKey;
    std::string _iosAppId;
    bool _getConversionData = false;

    const std::string& DevKey() const { return _devKey; }
    const std::string& IOSAppId() const { return _iosAppId; }
    bool GetConversionData() const { return _getConversionData; }
};

}  // namespace gorvane
