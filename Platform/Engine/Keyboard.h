#pragma once
// Keyboard state for the developer tools: which keys are held, and which went down or up in the
// current frame. Presses and releases are queued by whoever feeds input (the headless front end)
// and take effect when the next frame starts, so every component of that frame sees the same
// state. Main thread only.
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace gorvane::engine {

enum class KeyCode {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
};

// "a" to "z", "0" to "9" (the main row's digits), "space", "escape" ("esc"), "return"
// ("enter"), "tab", "backspace", "up", "down", "left", "right"; letters ignore case.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The key's name as KeyCodeFromName reads it ("a", "0", "space", ...).
std::string_view KeyName(KeyCode key);
// The main row's digit key of 0 to 9.
KeyCode DigitKey(int digit);

class Keyboard {
public:
    // Queued for the next frame. Pressing a held key or releasing a free one changes nothing.
    void Press(KeyCode key) { _queued.emplace_back(key, true); }
    void Release(KeyCode key) { _queued.emplace_back(key, false); }

    // Held during this frame.
    bool GetKey(KeyCode key) const { return _held.contains(key); }
    // Went down (up) at the start of this frame.
    bool GetKeyDown(KeyCode key) const { return _down.contains(key); }
    bool GetKeyUp(KeyCode key) const { return _up.contains(key); }

    // Called by the engine at the start of every frame: forgets the last frame's downs and ups
    // and applies the queued presses and releases in order.
    void BeginFrame();

private:
    std::vector<std::pair<KeyCode, bool>> _queued;
    std::set<KeyCode> _held;
    std::set<KeyCode> _down;
    std::set<KeyCode> _up;
};

}  // namespace gorvane::engine
