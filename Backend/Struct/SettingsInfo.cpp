/*
 * Reads device settings as text, decimal or whole number, taking the stored preference first and
 * the SettingsDefault entry when that gives nothing usable.
 */
#include "Backend/Struct/SettingsInfo.h"

#include <cmath>

#include "Platform/Prefs/Preferences.h"
#include "Platform/Text/Parse.h"

namespace gorvane {

namespace {

std::optional<float> ParseFinite(std::string_view text) {
    std::optional<float> value = text::TryParseFloat(text);
    // Drops an infinity or NaN should the parser yield one, so GetFloat moves on to the default.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::string Stored(std::string_view key) {
    return prefs::Preferences::Instance()->GetString(key, "");
}

}  // namespace

std::optional<std::string_view> SettingsInfo::DefaultOf(std::string_view key) {
    // The returned view points into the constexpr table, so it stays valid after the call.
    for (const auto& [name, text] : SettingsDefault)
        if (name == key)
            return text;
    return std::nullopt;
}

std::string SettingsInfo::GetText(std::string_view key) {
    std::string stored = Stored(key);
    if (!stored.empty())
        return stored;
    return std::string(DefaultOf(key).value_or(""));
}

std::optional<float> SettingsInfo::GetFloat(std::string_view key) {
    // Falling back depends on parsing, not on emptiness: with "abc" stored for MusicVolume this
    // gives 1, while GetText returns "abc".
    if (std::optional<float> value = ParseFinite(Stored(key)))
        return value;
    if (std::optional<std::string_view> fallback = DefaultOf(key))
        return ParseFinite(*fallback);
    return std::nullopt;
}

std::optional<int> SettingsInfo::GetInt(std::string_view key) {
    if (std::optional<int> value = text::TryParseInt(Stored(key)))
        return value;
    // LanguageCode has the default "en", so without a stored number it gives none.
    if (std::optional<std::string_view> fallback = DefaultOf(key))
        return text::TryParseInt(*fallback);
    return std::nullopt;
}

int SettingsInfo::GetTextureDivider(int settingValue) {
    switch (settingValue) {
        case 0:
            return 8;
        case 1:
            return 4;
        case 2:
            return 2;
        default:
            return 1;
    }
}

}  // namespace gorvane
