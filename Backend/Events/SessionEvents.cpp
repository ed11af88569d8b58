/*
 * Reduces each kind of setting value to text, so listeners handle one type.
 */
#include "Backend/Events/SessionEvents.h"

#include "Backend/Events/DeviceNumberFormat.h"

namespace gorvane {

SettingsChangedEvent::SettingsChangedEvent(json::Text key, json::Text value)
    : SettingKey(std::move(key)), SettingValue(std::move(value)) {}

// Without this overload a string literal would convert to bool before json::Text, and "0" would be
// stored as "1".
SettingsChangedEvent::SettingsChangedEvent(json::Text key, const char* value)
    : SettingKey(std::move(key)), SettingValue(value) {}

SettingsChangedEvent::SettingsChangedEvent(json::Text key, bool value)
    : SettingKey(std::move(key)), SettingValue(value ? "1" : "0") {}

SettingsChangedEvent::SettingsChangedEvent(json::Text key, float value)
    : SettingKey(std::move(key)), SettingValue(DeviceNumberFormat::Format(value)) {}

}  // namespace gorvane
