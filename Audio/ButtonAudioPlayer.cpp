/*
 * Connects clicks and toggle changes to the audio service. AddButtonSounds finds or adds the
 * ButtonAudioPlayer on a button's object and hands it the sound; the player looks up the service
 * and registers a listener that plays through it. SetupButtonAudio leaves the listeners with the
 * button and the player, whereas ListenButtonAudio joins action and sound in one listener whose
 * subscription the caller owns. ToggleAudioPlayer is set up directly and picks its sound by the
 * new toggle state.
 */
#include "Audio/ButtonAudioPlayer.h"

#include <exception>
#include <optional>

#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

namespace {

// A sound that cannot play (no data for it) is logged, never thrown into the
// widget that was clicked.
template <class Play>
void Guarded(const char* what, Play&& play) {
    // Catches std::exception and its subclasses, which covers the std::invalid_argument that
    // PlayAudio throws for missing data.
    try {
        play();
    } catch (const std::exception& error) {
        log::Error("{}: {}", what, error.what());
    }
}

// A player's sound, held weakly: it plays while the player lives, even when the click that
// runs it destroys the player (a button that closes its popover still clicks).
template <class Player, class... Args>
auto SoundOf(Player& player, void (Player::*play)(Args...)) {
    // The callable takes the same arguments as the method, so a method with a bool fits
    // onValueChanged. Locking gives a strong reference that keeps the player alive until the
    // method returns; if the player is already gone, nothing plays.
    std::weak_ptr<Player> weak = engine::WeakOf(&player);
    return [weak, play](Args... args) {
        if (auto self = weak.lock())
            ((*self).*play)(args...);
    };
}

// A click listener on `button` that runs `action` (when given), then `sound`.
services::Subscription ClickThenSound(const std::shared_ptr<ui::Button>& button,
                                      std::function<void()> action, std::function<void()> sound) {
    if (!button)
        return {};
    // Action and sound share one listener, so their order is fixed and ending the one subscription
    // removes both. An exception from the action skips the sound.
    return button->onClick.AddListener([action = std::move(action), sound = std::move(sound)] {
        if (action)
            action();
        sound();
    });
}

std::shared_ptr<ButtonAudioPlayer> PlayerOf(const std::shared_ptr<ui::Button>& button) {
    // Reusing the player matters: its _nameListener is what lets a second set-up replace the first
    // sound. The button must not be null; the callers check that.
    std::shared_ptr<ButtonAudioPlayer> player = button->GetComponent<ButtonAudioPlayer>();
    if (!player)
        player = button->gameObject()->AddComponent<ButtonAudioPlayer>();
    return player;
}

services::Subscription AddAction(const std::shared_ptr<ui::Button>& button,
                                 std::function<void()> action) {
    return button->onClick.AddListener([action = std::move(action)] {
        if (action)
            action();
    });
}

}  // namespace

void ButtonAudioPlayer::Setup(UIAudioNames name) {
    _audioService = services::GetService<IAudioService>();
    _button = GetComponent<ui::Button>();
    _audioDatas = name;
    if (!_button)
        return;
    // Ending the old listener avoids a double sound, and adding a new one puts the sound behind
    // actions added since the last set-up.
    _nameListener.End();
    _nameListener = _button->onClick.AddListener(SoundOf(*this, &ButtonAudioPlayer::PlayNameSound));
}

void ButtonAudioPlayer::Setup(std::shared_ptr<AudioData> data) {
    _audioService = services::GetService<IAudioService>();
    _button = GetComponent<ui::Button>();
    _audioData = std::move(data);
    if (!_button)
        return;
    // Unlike the listener for a named sound, this one is not kept in a field, so a later set-up
    // does not replace it.
    Hold(_button->onClick.AddListener(SoundOf(*this, &ButtonAudioPlayer::PlayDataSound)));
}

services::Subscription ButtonAudioPlayer::ListenWith(UIAudioNames name,
                                                     std::function<void()> action) {
    _audioService = services::GetService<IAudioService>();
    _button = GetComponent<ui::Button>();
    // Listeners read this field at click time, so a later set-up or ListenWith with another name
    // also changes what earlier subscriptions play.
    _audioDatas = name;
    return ClickThenSound(_button, std::move(action),
                          SoundOf(*this, &ButtonAudioPlayer::PlayNameSound));
}

services::Subscription ButtonAudioPlayer::ListenWith(std::shared_ptr<AudioData> data,
                                                     std::function<void()> action) {
    _audioService = services::GetService<IAudioService>();
    _button = GetComponent<ui::Button>();
    _audioData = std::move(data);
    return ClickThenSound(_button, std::move(action),
                          SoundOf(*this, &ButtonAudioPlayer::PlayDataSound));
}

void ButtonAudioPlayer::PlayNameSound() {
    if (!_audioService)
        return;
    Guarded("ButtonAudioPlayer", [&] { _audioService->PlayUiAudioData(_audioDatas); });
}

void ButtonAudioPlayer::PlayDataSound() {
    if (!_audioService)
        return;
    Guarded("ButtonAudioPlayer", [&] { _audioService->PlayAudio(_audioData, VolumeTypes::Ui); });
}

void ToggleAudioPlayer::Setup(std::vector<UIAudioNames> sounds) {
    _audioDatas = std::move(sounds);
    _audioService = services::GetService<IAudioService>();
    _toggle = GetComponent<ui::Toggle>();
    if (!_toggle)
        return;
    Hold(_toggle->onValueChanged.AddListener(SoundOf(*this, &ToggleAudioPlayer::OnValueChanged)));
}

void ToggleAudioPlayer::OnValueChanged(bool isOn) {
    if (!_audioService || _audioDatas.empty())
        return;
    // Stays empty in one case, a single sound with the toggle turning off. With two sounds, on
    // plays entry 0 and off plays entry 1; the empty list was rejected above, so index 1 exists in
    // the else branch.
    std::optional<UIAudioNames> sound;
    if (_audioDatas.size() == 1) {
        if (isOn)
            sound = _audioDatas[0];
    } else {
        sound = isOn ? _audioDatas[0] : _audioDatas[1];
    }
    if (sound)
        Guarded("ToggleAudioPlayer", [&] { _audioService->PlayUiAudioData(*sound); });
}

void AddButtonSounds::SetupButtonAudio(const std::shared_ptr<ui::Button>& button,
                                       UIAudioNames sound, std::function<void()> action) {
    if (!button)
        return;
    // The action goes in before Setup adds the sound. Earlier actions stay: after calls with A and
    // then B, a click runs A, B and one sound.
    button->Hold(AddAction(button, std::move(action)));
    PlayerOf(button)->Setup(sound);
}

services::Subscription AddButtonSounds::ListenButtonAudio(const std::shared_ptr<ui::Button>& button,
                                                          UIAudioNames sound,
                                                          std::function<void()> action) {
    return button ? PlayerOf(button)->ListenWith(sound, std::move(action))
                  : services::Subscription{};
}

services::Subscription AddButtonSounds::ListenButtonAudio(const std::shared_ptr<ui::Button>& button,
                                                          std::shared_ptr<AudioData> sound,
                                                          std::function<void()> action) {
    return button ? PlayerOf(button)->ListenWith(std::move(sound), std::move(action))
                  : services::Subscription{};
}

void AddButtonSounds::SetupButtonAudio(const std::shared_ptr<ui::Button>& button,
                                       std::shared_ptr<AudioData> sound,
                                       std::function<void()> action) {
    if (!button)
        return;
    // Here a repeated call adds both another action and another sound listener, as Setup with data
    // does not end the previous one.
    button->Hold(AddAction(button, std::move(action)));
    PlayerOf(button)->Setup(std::move(sound));
}

}  // namespace gorvane
