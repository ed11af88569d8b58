#pragma once
// The audio service: plays designer-described sounds in volume categories.
#include <memory>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Audio/AudioHandle.h"
#include "Audio/AudioTypes.h"

namespace gorvane {

class IAudioService {
public:
    virtual ~IAudioService() = default;

    // Plays `data` in the category `volumeTypes`; a music sound silences every
    // other sound first. When `appendList` is given, the playing sound's handle
    // is appended to it. Throws std::invalid_argument without data or clip.
    virtual void PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes volumeTypes,
                           std::vector<AudioHandle>* appendList = nullptr) = 0;
    // Plays the interface sound of that name as a Ui sound. Throws
    // std::invalid_argument for a name without a sound.
    virtual void PlayUiAudioData(UIAudioNames name) = 0;
    // Stops the sound of the clip named `handle`, when there is one.
    virtual void StopAudio(const std::string& handle) = 0;
    // Stops every sound; each can play again.
    virtual void StopAllAudios() = 0;
    // Drops the sources of every Vfx sound.
    virtual void ClearSFX() = 0;
};

}  // namespace gorvane
