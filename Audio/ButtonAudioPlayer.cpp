#include "Audio/ButtonAudioPlayer.h"

#include <exception>

#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

namespace {

// A sound that cannot play (no data for it) is logged, never thrown into the
// widget that was clicked.
template <class Play>
void Guarded(const char* what, Play&& play) {
    try {
        play();
    } catch (const std::exception& error) {
        log::Error("{}: {}", what, error.what());
    }
}

template <class T>
std::weak_ptr<T> WeakOf(T* self) {
    return std::static_pointer_cast<T>(self->shared_from_this());
}

std::shared_ptr<ButtonAudioPlayer> PlayerOf(const std::shared_ptr<ui::Button>& button) {
    std::shared_ptr<ButtonAudioPlayer> player = button->GetComponent<ButtonAudioPlayer>();
    if (!player)
        player = button->gameObject()->AddComponent<ButtonAudioPlayer>();
    return player;
}

void AddAction(const std::shared_ptr<ui::Button>& button, std::function<void()> action) {
    button->onClick.AddListener([action = std::move(action)] {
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
    if (_nameListener)
        _button->onClick.RemoveListener(*_nameListener);
    std::weak_ptr<ButtonAudioPlayer> weak = WeakOf(this);
    _nameListener = _button->onClick.AddListener([weak] {
        if (auto self = weak.lock())
            self->PlayNameSound();
    });
}

void ButtonAudioPlayer::Setup(std::shared_ptr<AudioData> data) {
    _audioService = services::GetService<IAudioService>();
    _button = GetComponent<ui::Button>();
    _audioData = std::move(data);
    if (!_button)
        return;
    std::weak_ptr<ButtonAudioPlayer> weak = WeakOf(this);
    _button->onClick.AddListener([weak] {
        if (auto self = weak.lock())
            self->PlayDataSound();
    });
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
    std::weak_ptr<ToggleAudioPlayer> weak = WeakOf(this);
    _toggle->onValueChanged.AddListener([weak](bool isOn) {
        if (auto self = weak.lock())
            self->OnValueChanged(isOn);
    });
}

void ToggleAudioPlayer::OnValueChanged(bool isOn) {
    if (!_audioService || _audioDatas.empty())
        return;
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
    AddAction(button, std::move(action));
    PlayerOf(button)->Setup(sound);
}

void AddButtonSounds::SetupButtonAudio(const std::shared_ptr<ui::Button>& button,
                                       std::shared_ptr<AudioData> sound,
                                       std::function<void()> action) {
    if (!button)
        return;
    AddAction(button, std::move(action));
    PlayerOf(button)->Setup(std::move(sound));
}

}  // namespace gorvane
