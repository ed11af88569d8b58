#pragma once
// One source the audio service created: the source and its volume category.
#include <memory>

#include "Audio/AudioHandle.h"
#include "Audio/AudioTypes.h"
#include "Platform/Audio/AudioSource.h"

namespace gorvane {

struct AudioHandler {
    std::shared_ptr<audio::AudioSource> AudioSource;
    gorvane::VolumeTypes VolumeTypes = gorvane::VolumeTypes::Master;
    // Names what the source plays; handed to callers that pass a handle list.
    AudioHandle Handle;
};

}  // namespace gorvane
