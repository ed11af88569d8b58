#pragma once
// The device settings: their preference keys and default texts, and the
// shared way of reading them. Every setting is a text in the device
// preferences under its key; numbers are written and read in the invariant
// format (a "." decimal point), so a text written on one device reads the same
// everywhere.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gorvane {

class SettingsInfo {
public:
    static constexpr std::string_view MuteAudio = "SettingsMuteAudio";
    static constexpr std::string_view AudioVolume = "SettingsAudioVolume";
    static constexpr std::string_view MusicVolume = "SettingsMusicVolume";
    static constexpr std::string_view VFXVolume = "SettingsVFXVolume";
    static constexpr std::string_view UiVolume = "SettingsUIVolume";
    static constexpr std::string_view VoiceVolume = "SettingsVoiceVolume";
    static constexpr std::string_view LanguageCode = "SettingsLanguageCode";
    static constexpr std::string_view GraphicsSettings = "SettingsGraphics";
    static constexpr std::string_view Resolution = "SettingsResolution";
    static constexpr std::string_view Fullscreen = "SettingsFullscreen";
    static constexpr std::string_view Vibrations = "SettingsVibrations";
    static constexpr std::string_view PushNotifications = "SettingsPushNotifications";
    static constexpr std::string_view ServerSettings = "ServerSettings";

    using Entry = std::pair<std::string_view, std::string_view>;
    // Every key with a default and its default text, in the order readers
    // walk them (the graphics quality last).
    static constexpr std::array<Entry, 12> SettingsDefault{{
        {MuteAudio, "0"},
        {AudioVolume, "1"},
        {MusicVolume, "1"},
        {VFXVolume, "1"},
        {UiVolume, "1"},
        {VoiceVolume, "1"},
        {LanguageCode, "en"},
        {Resolution, "1920x1080"},
        {Fullscreen, "1"},
        {Vibrations, "1"},
        {PushNotifications, "1"},
        {GraphicsSettings, "5"},
    }};

    // The default text of `key`; none for a key without a default.
    static std::optional<std::string_view> DefaultOf(std::string_view key);

    // The stored text of `key`, or its default when none (or an empty text) is
    // stored; "" for a key with neither.
    static std::string GetText(std::string_view key);
    // The stored text of `key` read as a finite decimal number; a text that is
    // absent or not such a number gives the key's default read the same way,
    // and none when that is not a number either.
    static std::optional<float> GetFloat(std::string_view key);
    // The same for whole numbers.
    static std::optional<int> GetInt(std::string_view key);

    // The divider of texture sizes for a quality setting: 0 gives 8, 1 gives
    // 4, 2 gives 2, anything else 1.
    static int GetTextureDivider(int settingValue);
};

}  // namespace gorvane
