#pragma once
// The client's audio service, a scene system of the first scene whose object
// is kept across scene loads. It plays sounds on audio sources that it adds to
// its own object on demand and files under the clip's name, so a sound played
// again reuses (and restarts) its source. Volumes come from the stored device
// settings, read when a source is filed; starting music silences every other
// sound.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioHandler.h"
#include "Audio/IAudioService.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ObjectPool.h"
#include "Platform/Services/ScopedService.h"
#include "core/Core/SceneSystem.h"

namespace gorvane {

struct SettingsChangedEvent;

class AudioSystem : public SceneSystem,
                    public IAudioService,
                    public services::ScopedService<AudioSystem> {
public:
    static constexpr float BaseVolume = 0.25f;

    // Editor data.
    bool _isMuted = false;
    std::shared_ptr<AudioData> _commonButtonClick;
    std::shared_ptr<AudioData> _confirmButtonClick;
    std::shared_ptr<AudioData> _selectButtonClick;
    std::shared_ptr<AudioData> _toggleIsOnClick;
    std::shared_ptr<AudioData> _toggleIsOffClick;

    void Setup() override;
    // Stops and destroys every source and leaves the locator. Not run when
    // the object is destroyed (that only removes the listeners).
    void Dispose() override { ScopedService::Dispose(); }

    void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes volumeTypes,
                   std::vector<AudioHandle>* appendList = nullptr) override;
    void PlayUiAudioData(UIAudioNames name) override;
    void StopAudio(const std::string& handle) override;
    void StopAllAudios() override;
    void ClearSFX() override;

    // Master volume times the category's, from the stored settings; a value
    // that is absent or not a number counts as 1.
    static float GetVolume(VolumeTypes volumeTypes);

    // The filed sources by clip name.
    const std::map<std::string, AudioHandler>& Instances() const { return _instances; }
    // The source filed under `clipName`, or none.
    std::shared_ptr<audio::AudioSource> SourceOf(const std::string& clipName) const;

protected:
    void OnDestroy() override;

private:
    void OnSettingsChanged(const SettingsChangedEvent& event);
    void OnScopeEnd() override;
    static void Play(audio::AudioSource& source, float delay);

    std::map<std::string, AudioHandler> _instances;
    std::shared_ptr<engine::GameObject> _gameObject;
    std::unique_ptr<services::ObjectPool<audio::AudioSource>> _pool;
};

}  // namespace gorvane
