/*
 * Tracks playback by arithmetic on the engine clock, with no per-frame update. BeginPlayback
 * stores a start time, and the queries compare it with the current time and the clip's length. The
 * playing flag stays set after a clip runs out, so callers need isPlaying, not the flag.
 */
#include "Platform/Audio/AudioSource.h"

#include <cmath>

#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"

namespace gorvane::audio {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves its playback running.
    if (clip == _clip)
        return;
    _playing = false;
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN fails both comparisons of the clamp and would be stored unchanged.
    if (std::isnan(volume))
        volume = 0;
    _volume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
}

void AudioSource::Play() {
    BeginPlayback(0);
}

void AudioSource::PlayDelayed(float delaySeconds) {
    BeginPlayback(delaySeconds > 0 ? delaySeconds : 0);
}

void AudioSource::BeginPlayback(double delaySeconds) {
    if (!_clip) {
        log::Warning("AudioSource '{}': no clip to play",
                     gameObject() ? gameObject()->name() : name());
        return;
    }
    if (!isActiveAndEnabled()) {
        log::Warning("AudioSource '{}': a disabled audio source cannot play", _clip->name());
        return;
    }
    _playing = true;
    _startTime = Now() + delaySeconds;
    ++_playCount;
}

void AudioSource::Stop() {
    _playing = false;
}

bool AudioSource::isPlaying() const {
    if (!_playing || !_clip || _clip->IsDestroyed())
        return false;
    if (_loop)
        return true;
    // Started at 10 with a delay of 0.5, a 2-second clip counts as playing until 12.5.
    return Now() < _startTime + _clip->length();
}

bool AudioSource::HasStarted() const {
    return isPlaying() && Now() >= _startTime;
}

bool AudioSource::IsAudible() const {
    return HasStarted() && !_mute && _volume > 0;
}

double AudioSource::time() const {
    if (!HasStarted())
        return 0;
    const double elapsed = Now() - _startTime;
    const double length = _clip->length();
    // A looping 2-second clip at 5 seconds elapsed reports 1. The length check avoids fmod by
    // zero, which gives NaN.
    if (_loop && length > 0)
        return std::fmod(elapsed, length);
    return elapsed;
}

double AudioSource::Now() const {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->time().unscaledTime : 0.0;
}

void AudioSource::OnDisable() {
    _playing = false;
}

void AudioSource::OnDestroy() {
    _playing = false;
}

}  // namespace gorvane::audio
