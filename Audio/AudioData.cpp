/*
 * Builds AudioData assets from values given in code or from a JSON document. Load reads the
 * document through the asset store and turns a data error or a missing asset into a log line and a
 * null result, while FromJson parses text and lets the parse error reach its caller. Both end in
 * FromFile, which copies the parsed form into a new asset.
 */
#include "Audio/AudioData.h"

#include <tuple>

#include "Platform/Data/DataAssets.h"
#include "Platform/Json/Json.h"
#include "Platform/Log/Log.h"

namespace gorvane {

namespace detail {

struct AudioClipFile {
    json::Text Name;
    float Length = 0;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AudioClipFile::Name, "Name"},
            json::Field{&AudioClipFile::Length, "Length"},
        };
    }
};

// Parsed form of the document. The clip is a pointer so that it can be absent, which FromFile
// checks.
struct AudioDataFile {
    std::shared_ptr<AudioClipFile> _audioClip;
    bool _loop = false;
    float _delay = 0;
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Field{&AudioDataFile::_audioClip, "_audioClip"},
            json::Field{&AudioDataFile::_loop, "_loop"},
            json::Field{&AudioDataFile::_delay, "_delay"},
        };
    }
};

}  // namespace detail

using detail::AudioDataFile;

std::shared_ptr<AudioData> AudioData::Create(std::string clipName, float lengthSeconds, bool loop,
                                             float delay) {
    auto data = std::make_shared<AudioData>();
    // Has to come before the next line, which moves clipName away; asset and clip get the same
    // name here.
    data->SetName(clipName);
    data->_audioClip = std::make_shared<audio::AudioClip>(std::move(clipName), lengthSeconds);
    data->_loop = loop;
    data->_delay = delay;
    return data;
}

std::shared_ptr<AudioData> AudioData::Load(const data::DataAssets& assets, std::string_view name) {
    std::shared_ptr<AudioDataFile> file;
    try {
        file = assets.Load<AudioDataFile>(AssetType, name);
    } catch (const data::DataError& error) {
        log::Error("{}", error.what());
        return nullptr;
    }
    if (!file) {
        log::Error("No AudioData named '{}'", name);
        return nullptr;
    }
    return FromFile(name, *file);
}

std::shared_ptr<AudioData> AudioData::FromJson(std::string_view name, std::string_view text) {
    return FromFile(name, json::FromJson<AudioDataFile>(text));
}

std::shared_ptr<AudioData> AudioData::FromFile(std::string_view name, const AudioDataFile& file) {
    auto data = std::make_shared<AudioData>();
    data->SetName(std::string(name));
    // Without a clip the asset is still returned, with a null _audioClip, and
    // AudioSystem::PlayAudio throws when given it.
    if (file._audioClip)
        data->_audioClip = std::make_shared<audio::AudioClip>(file._audioClip->Name.Str(),
                                                              file._audioClip->Length);
    data->_loop = file._loop;
    data->_delay = file._delay;
    return data;
}

}  // namespace gorvane
