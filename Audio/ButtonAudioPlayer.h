#pragma once
// Click sounds of buttons and toggles.
//
// AddButtonSounds wires a button: the caller's action is added to the click
// first and the click sound after it, so on a click the action runs, then the
// sound plays. ButtonAudioPlayer (on the button's object) plays the sound;
// ToggleAudioPlayer (on a toggle's object) plays one on value changes. Both do
// nothing when no audio service was registered at their set-up.
#include <functional>
#include <memory>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioTypes.h"
#include "Audio/IAudioService.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/Toggle.h"

namespace gorvane {

class ButtonAudioPlayer : public engine::Component {
public:
    // Plays the interface sound `name` on each click. Set up again, it still
    // plays one sound per click.
    void Setup(UIAudioNames name);
    // Plays `data` as a Ui sound on each click. Each set-up adds one more
    // listener (each plays the latest data).
    void Setup(std::shared_ptr<AudioData> data);
    void ForceAudio() {}
    // A click listener that runs `action`, then this player's sound (`name` or `data`),
    // while the subscription lives; the player adds no listener of its own.
    services::Subscription ListenWith(UIAudioNames name, std::function<void()> action);
    services::Subscription ListenWith(std::shared_ptr<AudioData> data,
                                      std::function<void()> action);

    std::shared_ptr<ui::Button> _button;
    UIAudioNames _audioDatas = UIAudioNames::CommonButtonClick;
    std::shared_ptr<AudioData> _audioData;

private:
    void PlayNameSound();
    void PlayDataSound();

    std::shared_ptr<IAudioService> _audioService;
    services::Subscription _nameListener;
};

class ToggleAudioPlayer : public engine::Component {
public:
    // One sound: played when the toggle turns on. Two or more: the first when
    // it turns on, the second when it turns off.
    void Setup(std::vector<UIAudioNames> sounds);

    std::shared_ptr<ui::Toggle> _toggle;
    std::vector<UIAudioNames> _audioDatas;

private:
    void OnValueChanged(bool isOn);

    std::shared_ptr<IAudioService> _audioService;
};

struct AddButtonSounds {
    // Adds a click listener running `action` (when given), then the sound of
    // `sound` through the button's ButtonAudioPlayer (added when missing). The
    // action lives as long as the button.
    static void SetupButtonAudio(const std::shared_ptr<ui::Button>& button, UIAudioNames sound,
                                 std::function<void()> action = {});
    // The same for an owner that sets the button up again or clears it: the
    // action and its sound live while the returned subscription does.
    static services::Subscription ListenButtonAudio(const std::shared_ptr<ui::Button>& button,
                                                    UIAudioNames sound,
                                                    std::function<void()> action = {});
    static services::Subscription ListenButtonAudio(const std::shared_ptr<ui::Button>& button,
                                                    std::shared_ptr<AudioData> sound,
                                                    std::function<void()> action = {});
    // The same with a designer-made sound.
    static void SetupButtonAudio(const std::shared_ptr<ui::Button>& button,
                                 std::shared_ptr<AudioData> sound,
                                 std::function<void()> action = {});
};

}  // namespace gorvane
