/*
 * Translates between key names and key codes, and turns the queued presses and releases into one
 * frame's held, down and up sets. Both name directions read the same tables, so a key added there
 * is known to both. Letters and digits are converted by index, which relies on A to Z and Alpha0
 * to Alpha9 each being consecutive in the enum.
 */
#include "Platform/Engine/Keyboard.h"

#include <array>
#include <cctype>
#include <string>

namespace gorvane::engine {
namespace {

struct NamedKey {
    std::string_view name;
    KeyCode key;
};

// Where two names share a key, KeyName returns the earlier entry: Escape gives "escape", not
// "esc".
constexpr std::array<NamedKey, 11> kOtherKeys{{
    {"space", KeyCode::Space},
    {"escape", KeyCode::Escape},
    {"esc", KeyCode::Escape},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"tab", KeyCode::Tab},
    {"backspace", KeyCode::Backspace},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
}};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    if (name.size() == 1) {
        // tolower is undefined for negative char values, hence the cast to unsigned char.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (auto at = kLetters.find(c); at != std::string_view::npos)
            return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(at));
        if (auto at = kDigits.find(c); at != std::string_view::npos)
            return DigitKey(static_cast<int>(at));
        return std::nullopt;
    }
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedKey& entry : kOtherKeys)
        if (entry.name == lower)
            return entry.key;
    return std::nullopt;
}

std::string_view KeyName(KeyCode key) {
    const int value = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z)
        return kLetters.substr(static_cast<std::size_t>(value - static_cast<int>(KeyCode::A)), 1);
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9)
        return kDigits.substr(static_cast<std::size_t>(value - static_cast<int>(KeyCode::Alpha0)),
                              1);
    for (const NamedKey& entry : kOtherKeys)
        if (entry.key == key)
            return entry.name;
    return "";
}

// The digit isn't checked: Alpha0 is 26, so 7 gives 33 (Alpha7), but 10 would give Space.
KeyCode DigitKey(int digit) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + digit);
}

void Keyboard::BeginFrame() {
    _down.clear();
    _up.clear();
    auto queued = std::move(_queued);
    _queued.clear();
    // A free key pressed and released in one batch ends up in both _down and _up but not in _held.
    // Pressing a held key fails the insert, so _down stays unchanged.
    for (const auto& [key, pressed] : queued) {
        if (pressed && _held.insert(key).second)
            _down.insert(key);
        else if (!pressed && _held.erase(key) > 0)
            _up.insert(key);
    }
}

}  // namespace gorvane::engine
