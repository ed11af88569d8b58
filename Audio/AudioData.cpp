#include "Audio/AudioData.h"

namespace gorvane {

std::shared_ptr<AudioData> AudioData::Create(std::string clipName, float lengthSeconds, bool loop,
                                             float delay) {
    auto data = std::make_shared<AudioData>();
    data->SetName(clipName);
    data->_audioClip = std::make_shared<audio::AudioClip>(std::move(clipName), lengthSeconds);
    data->_loop = loop;
    data->_delay = delay;
    return data;
}

}  // namespace gorvane
