#pragma once
// The older scene-driven sound player: a manager with a fixed set of sources
// that plays clips by name, and the behaviour that asks it to when enabled.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Audio/AudioSource.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

// Clip names with the delay of each, in seconds (the same length).
class SoundSequence : public engine::DataAsset {
public:
    std::vector<std::string> audios;
    std::vector<float> delays;
};

class SoundManager : public engine::Component {
public:
    // Editor data.
    std::vector<std::shared_ptr<audio::AudioClip>> clips;
    std::vector<std::shared_ptr<audio::AudioSource>> sources;
    std::shared_ptr<audio::AudioSource> bgSource;

    // The manager created or enabled last (none when it is gone).
    static std::shared_ptr<SoundManager> Current();

    // The first idle source plays the clip of that name; nothing plays when
    // every source is busy or no clip has the name.
    void PlayClip(const std::string& name);
    // Waits `delay` seconds (game time), then plays like PlayClip. Ends early
    // when the manager is destroyed.
    tasks::Task<void> PlayClipWithDelay(std::string name, float delay);
    // Starts one delayed play per entry at once.
    void PlaySequence(const std::shared_ptr<SoundSequence>& sequence);

    const std::unordered_map<std::string, std::shared_ptr<audio::AudioClip>>& clipsPool() const {
        return _clipsPool;
    }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::shared_ptr<audio::AudioSource> IdleSource() const;
    std::unordered_map<std::string, std::shared_ptr<audio::AudioClip>> _clipsPool;
};

enum class SoundAction : std::int32_t {
    Awake = 0,
    Delay = 1,
    Sequence = 2,
    ButtonA = 3,
    ButtonB = 4,
};

class SoundBehaviour : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<SoundSequence> sequence;
    std::shared_ptr<audio::AudioClip> clip;
    float delay = 0;
    SoundAction action = SoundAction::Awake;

    // Plays its clip at once (for a button or an animation to call).
    void SoundCTA();

protected:
    void OnEnable() override;
};

}  // namespace gorvane
