#pragma once
// The device-settings service: the one writer of the device settings.

namespace gorvane {

class ISettingsService {
public:
    virtual ~ISettingsService() = default;

    // The stored graphics quality level ("SettingsGraphics"); its default 5
    // when none or no whole number is stored.
    virtual int GetQualitySettings() const = 0;
};

}  // namespace gorvane
