/*
 * Plays sounds on audio sources kept in a map from clip name to source, category and handle. Setup
 * has to run first, since it prepares the object and the pool that PlayAudio draws on. The first
 * play of a clip takes a source from the pool, configures it and files it; later plays find the
 * entry and start the same source again. Stopping leaves entries filed, while ClearSFX and the end
 * of the service's scope destroy sources and drop their entries.
 */
#include "Audio/AudioSystem.h"

#include <stdexcept>

#include "Backend/Events/SessionEvents.h"
#include "Backend/Struct/SettingsInfo.h"
#include "Platform/Log/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace gorvane {

using audio::AudioSource;

void AudioSystem::Setup() {
    _gameObject = gameObjectPtr();
    std::weak_ptr<engine::GameObject> owner = _gameObject;
    services::ObjectPool<AudioSource>::Hooks hooks;
    // Holds the object weakly and makes no source once it is gone or destroyed; PlayAudio checks
    // for a null source for this reason.
    hooks.create = [owner]() -> std::shared_ptr<AudioSource> {
        std::shared_ptr<engine::GameObject> object = owner.lock();
        if (!object || object->IsDestroyed())
            return nullptr;
        return object->AddComponent<AudioSource>();
    };
    hooks.onGet = [](const std::shared_ptr<AudioSource>& source) {
        if (source)
            source->SetEnabled(true);
    };
    hooks.onRelease = [](const std::shared_ptr<AudioSource>& source) {
        if (source)
            source->SetEnabled(false);
    };
    _pool = std::make_unique<services::ObjectPool<AudioSource>>(std::move(hooks));

    _gameObject->DontDestroyOnLoad();
    if (Bus())
        Listen<SettingsChangedEvent>(&AudioSystem::OnSettingsChanged);
    else
        log::Error("AudioSystem: no event bus; settings changes will not reach the sounds");
    // Registered last, so that whoever finds the service through the locator gets one whose pool
    // and object are already set.
    RegisterAs<IAudioService>();
}

void AudioSystem::OnDestroy() {
    DisconnectAll();
}

void AudioSystem::OnScopeEnd() {
    // Sources are stopped and destroyed while the map still holds them; the map is cleared only
    // after the loop.
    for (auto& [name, handler] : _instances) {
        if (!handler.AudioSource)
            continue;
        handler.AudioSource->Stop();
        engine::GameObject::DestroyComponent(handler.AudioSource.get());
    }
    _instances.clear();
}

void AudioSystem::Play(AudioSource& source, float delay) {
    // A delay of zero or less starts the sound at once.
    if (delay > 0)
        source.PlayDelayed(delay);
    else
        source.Play();
}

void AudioSystem::PlayAudio(std::shared_ptr<AudioData> data, VolumeTypes volumeTypes,
                            std::vector<AudioHandle>* appendList) {
    if (!data || !data->AudioClip())
        throw std::invalid_argument("AudioSystem.PlayAudio: no audio data or clip to play");
    // A service whose object is gone has nowhere to play.
    if (IsDestroyed() || !_gameObject || _gameObject->IsDestroyed())
        return;

    // Runs before the lookup and also disables the source of this very clip if it is filed; the
    // branch below enables that one again. Disabled sources keep their entries, and a later play
    // of their clip turns them back on.
    if (volumeTypes == VolumeTypes::Music)
        for (auto& [name, handler] : _instances)
            if (handler.AudioSource)
                handler.AudioSource->SetEnabled(false);

    const std::string& name = data->AudioClip()->name();
    // A filed clip takes only the delay from the new data. Its loop flag, category, volume and
    // handle stay as they were at filing, so playing one clip twice appends two equal handles.
    if (auto found = _instances.find(name); found != _instances.end()) {
        AudioHandler& handler = found->second;
        if (handler.AudioSource) {
            handler.AudioSource->SetEnabled(true);
            Play(*handler.AudioSource, data->Delay());
        }
        if (appendList)
            appendList->push_back(handler.Handle);
        return;
    }

    std::shared_ptr<AudioSource> source = _pool->Get();
    // Returns before the map is touched, so that a failed creation leaves no entry without a
    // source.
    if (!source) {
        log::Error("AudioSystem: no audio source could be created for '{}'", name);
        return;
    }
    // Indexing creates the entry. The handle made here stays with it until the entry is dropped; a
    // clip filed anew gets a new one.
    AudioHandler& handler = _instances[name];
    handler.AudioSource = source;
    handler.VolumeTypes = volumeTypes;
    handler.Handle = AudioHandle::Create();
    // Everything is set before Play, so the sound starts with its own clip, loop flag and volume.
    source->SetMute(_isMuted);
    source->SetClip(data->AudioClip());
    source->SetLoop(data->Loop());
    source->SetEnabled(true);
    source->SetVolume(GetVolume(volumeTypes));
    Play(*source, data->Delay());
    if (appendList)
        appendList->push_back(handler.Handle);
}

void AudioSystem::PlayUiAudioData(UIAudioNames name) {
    // Stays null when the chosen field is unset or the value matches no case; PlayAudio then
    // throws std::invalid_argument.
    std::shared_ptr<AudioData> data;
    switch (name) {
        case UIAudioNames::CommonButtonClick:
            data = _commonButtonClick;
            break;
        case UIAudioNames::ConfirmButtonClick:
            data = _confirmButtonClick;
            break;
        case UIAudioNames::SelectButtonClick:
            data = _selectButtonClick;
            break;
        case UIAudioNames::ToggleOnClick:
            data = _toggleIsOnClick;
            break;
        case UIAudioNames::ToggleOffClick:
            data = _toggleIsOffClick;
            break;
    }
    PlayAudio(std::move(data), VolumeTypes::Ui, nullptr);
}

void AudioSystem::StopAudio(const std::string& handle) {
    // The string is a clip name, the key of the map, and not an AudioHandle. The entry stays, so
    // the clip can be played again on the same source.
    if (auto found = _instances.find(handle);
        found != _instances.end() && found->second.AudioSource)
        found->second.AudioSource->Stop();
}

void AudioSystem::StopAllAudios() {
    for (auto& [name, handler] : _instances)
        if (handler.AudioSource)
            handler.AudioSource->Stop();
}

void AudioSystem::ClearSFX() {
    // Names are gathered first because erasing an entry inside the range-for would invalidate the
    // iterator it stands on.
    std::vector<std::string> cleared;
    for (auto& [name, handler] : _instances) {
        if (handler.VolumeTypes != VolumeTypes::Vfx)
            continue;
        if (handler.AudioSource)
            engine::GameObject::DestroyComponent(handler.AudioSource.get());
        cleared.push_back(name);
    }
    for (const std::string& name : cleared)
        _instances.erase(name);
}

std::shared_ptr<AudioSource> AudioSystem::SourceOf(const std::string& clipName) const {
    auto found = _instances.find(clipName);
    return found == _instances.end() ? nullptr : found->second.AudioSource;
}

float AudioSystem::GetVolume(VolumeTypes volumeTypes) {
    // For example, a stored master of 0.5 and music of 0.4 give 0.2 for Music; with no stored Vfx
    // value, Vfx gets 0.5 * 1 = 0.5. Master takes the default branch and is not multiplied
    // further.
    auto stored = [](std::string_view key) { return SettingsInfo::GetFloat(key).value_or(1.0f); };
    const float master = stored(SettingsInfo::AudioVolume);
    switch (volumeTypes) {
        case VolumeTypes::Ui:
            return master * stored(SettingsInfo::UiVolume);
        case VolumeTypes::Music:
            return master * stored(SettingsInfo::MusicVolume);
        case VolumeTypes::Vfx:
            return master * stored(SettingsInfo::VFXVolume);
        default:
            return master;
    }
}

void AudioSystem::OnSettingsChanged(const SettingsChangedEvent& event) {
    const std::string& key = event.SettingKey;
    if (key != SettingsInfo::AudioVolume && key != SettingsInfo::MusicVolume)
        return;
    const float volume = GetVolume(VolumeTypes::Music);
    for (auto& [name, handler] : _instances)
        if (handler.AudioSource)
            handler.AudioSource->SetVolume(volume);
}

}  // namespace gorvane
