#pragma once
// The designer-made description of one sound: its clip, whether it loops and
// how long it waits before it starts.
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Engine/Assets.h"

namespace gorvane::data {
class DataAssets;
}

namespace gorvane {

namespace detail {
struct AudioDataFile;
}

class AudioData : public engine::DataAsset {
public:
    std::shared_ptr<audio::AudioClip> _audioClip;
    bool _loop = false;
    // Seconds before the sound starts.
    float _delay = 0;

    const std::shared_ptr<audio::AudioClip>& AudioClip() const { return _audioClip; }
    bool Loop() const { return _loop; }
    float Delay() const { return _delay; }

    // A sound of a new clip `clipName` lasting `lengthSeconds`.
    static std::shared_ptr<AudioData> Create(std::string clipName, float lengthSeconds,
                                             bool loop = false, float delay = 0);

    static constexpr std::string_view AssetType = "AudioData";
    // The data file AudioData/<name>.json:
    //   {"_audioClip": {"Name": "...", "Length": seconds}, "_loop": false, "_delay": 0}
    // None (and an error line) when there is no such asset or it is not valid.
    static std::shared_ptr<AudioData> Load(const data::DataAssets& assets, std::string_view name);
    // The same document as text (a remote-content asset); throws json::JsonError when it does
    // not read.
    static std::shared_ptr<AudioData> FromJson(std::string_view name, std::string_view text);

private:
    static std::shared_ptr<AudioData> FromFile(std::string_view name,
                                               const detail::AudioDataFile& file);
};

}  // namespace gorvane
