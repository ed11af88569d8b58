#pragma once
// The device-settings service. It stores every setting the settings screen
// changes (in its own map and, as text, in the device preferences) and applies
// the two that act on the engine: the screen resolution and the graphics
// quality level. It lives for the whole run: Setup() registers it at the
// earliest start-up phase, before any scene exists.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Services/ISettingsService.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

struct SettingsChangedEvent;

class SettingsSystem : public ISettingsService,
                       public std::enable_shared_from_this<SettingsSystem>,
                       public services::ScopedService<SettingsSystem> {
public:
    // Registers Provide() under ISettingsService (start-up phase 1).
    static void Setup();
    // A new service listening to SettingsChangedEvent on the current bus (it
    // hears nothing when there is none).
    static std::shared_ptr<SettingsSystem> Provide();

    int GetQualitySettings() const override;

    // Sets the graphics quality level to `value` read as a whole number; a
    // text that is not one leaves the level as it is.
    void ChangeGraphicsSettings(std::string_view value);
    // Adds to the map, for every key with a default, the stored text or the default.
    void GetDevicePrefs();
    // Writes every entry of the map to the preferences.
    void SaveAllSettings();
    void SetDevicePrefs(std::string_view key, std::string_view value);
    // Opens `url` in the system browser.
    void HandleOpenSurveyClick(const std::string& url);
    // Disposes the service (the application's quit): Dispose() removes its listener and
    // empties its locator entry.
    void Quit() { Dispose(); }

    // Every setting changed since start-up, with its latest value.
    const std::map<std::string, std::string, std::less<>>& Settings() const { return _settings; }

protected:
    SettingsSystem();

private:
    void OnSettingsChanged(const SettingsChangedEvent& event);
    void OnScopeEnd() override;

    std::map<std::string, std::string, std::less<>> _settings;
};

}  // namespace gorvane
