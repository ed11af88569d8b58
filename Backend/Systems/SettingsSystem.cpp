/*
 * Holds the settings as key and value texts in memory and mirrors them to the device preferences.
 * A SettingsChangedEvent drives the normal path: the value is stored, written through, and for the
 * resolution and graphics keys also applied to the running engine. GetDevicePrefs and
 * SaveAllSettings copy the whole set in one direction or the other.
 */
#include "Backend/Systems/SettingsSystem.h"

#include "Backend/Events/SessionEvents.h"
#include "Backend/Logging/FixedLogTexts.h"
#include "Backend/Struct/ScreenResolutions.h"
#include "Backend/Struct/SettingsInfo.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"
#include "Platform/Prefs/Preferences.h"
#include "Platform/Text/Parse.h"

namespace gorvane {

namespace {
// Makes a service through the protected constructor.
struct MadeSettingsSystem : SettingsSystem {};
}  // namespace

// The locator is checked before Provide, so without one no instance is made and no listener
// attached.
void SettingsSystem::Setup() {
    services::ServiceLocator* locator = services::ServiceLocator::Current();
    if (!locator) {
        log::Error("SettingsSystem: no service locator to register with");
        return;
    }
    Provide()->RegisterAs<ISettingsService>();
}

std::shared_ptr<SettingsSystem> SettingsSystem::Provide() {
    std::shared_ptr<SettingsSystem> service = std::make_shared<MadeSettingsSystem>();
    service->Listen<SettingsChangedEvent>(&SettingsSystem::OnSettingsChanged);
    service->ClaimSlot<ISettingsService>();
    return service;
}

SettingsSystem::SettingsSystem() = default;

void SettingsSystem::OnSettingsChanged(const SettingsChangedEvent& event) {
    const std::string& key = event.SettingKey;
    const std::string& value = event.SettingValue;
    // Storing comes before applying and does not depend on it: an unknown resolution name is kept
    // and saved while the screen stays as it is.
    _settings.insert_or_assign(key, value);
    SetDevicePrefs(key, value);

    if (key == SettingsInfo::Resolution) {
        if (const ResolutionSizes* size = ScreenResolutions::GameResolution.TryGet(value)) {
            if (engine::Engine* engine = engine::Engine::Current())
                engine->screen().SetResolution(size->Width, size->Height, false);
        }
    } else if (key == SettingsInfo::GraphicsSettings) {
        ChangeGraphicsSettings(value);
    }
}

// Asks SettingsInfo rather than _settings; 5 stands in when it has no integer for the key.
int SettingsSystem::GetQualitySettings() const {
    return SettingsInfo::GetInt(SettingsInfo::GraphicsSettings).value_or(5);
}

void SettingsSystem::ChangeGraphicsSettings(std::string_view value) {
    // Text that is not an integer leaves the engine's level unchanged.
    std::optional<int> level = text::TryParseInt(value);
    if (!level)
        return;
    if (engine::Engine* engine = engine::Engine::Current())
        engine->quality().level = *level;
}

// Loads the keys that have a default, replacing their values in memory; other keys stay untouched.
void SettingsSystem::GetDevicePrefs() {
    for (const auto& [key, fallback] : SettingsInfo::SettingsDefault)
        _settings.insert_or_assign(std::string(key),
                                   prefs::Preferences::Instance()->GetString(key, fallback));
}

// Changes were already written as they came, so what this adds is mainly defaults loaded by
// GetDevicePrefs that the device had never stored.
void SettingsSystem::SaveAllSettings() {
    for (const auto& [key, value] : _settings)
        SetDevicePrefs(key, value);
}

void SettingsSystem::SetDevicePrefs(std::string_view key, std::string_view value) {
    prefs::Preferences::Instance()->SetString(key, value);
}

void SettingsSystem::HandleOpenSurveyClick(const std::string& url) {
    if (engine::Engine* engine = engine::Engine::Current())
        engine->application().OpenURL(url);
}

// Nothing needs saving here, because OnSettingsChanged writes each change at once.
void SettingsSystem::OnScopeEnd() {
    log::Info(logtexts::SettingsDispose);
}

}  // namespace gorvane
