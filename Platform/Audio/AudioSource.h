#pragma once
// An audio source component: plays one clip, once or looping, at a volume,
// optionally muted. Headless it makes no sound; it keeps its clip, volume,
// loop, mute and playing state so that tests (and the headless front end) can
// tell what plays.
//
// Playback is timed on the engine's unscaled clock (a slowed game does not
// stretch sounds): a play started at time t with delay d sounds from t + d and
// ends at t + d + the clip's length, unless the source loops. Stopping,
// disabling the source, deactivating its object or destroying it ends the
// playback; playing again restarts from the beginning.
#include <memory>

#include "Platform/Audio/AudioClip.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::audio {

class AudioSource : public engine::Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // A new clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    // 0..1; values outside are clamped.
    float volume() const { return _volume; }
    void SetVolume(float volume);
    bool mute() const { return _mute; }
    void SetMute(bool mute) { _mute = mute; }

    // Plays the clip from its start, now. Does nothing (and warns) without a
    // clip or while the source is disabled or its object inactive.
    void Play();
    // The same, starting `delaySeconds` from now (at once for 0 or less).
    void PlayDelayed(float delaySeconds);
    void Stop();

    // From a play call until the clip's length has passed after its start
    // (while the delay runs too); a looping source plays until stopped.
    bool isPlaying() const;
    // Playing, past its delay, not muted and with a volume above 0.
    bool IsAudible() const;
    // Whether the delay of the current playback is over.
    bool HasStarted() const;
    // Seconds into the clip (0 while the delay runs or when not playing).
    double time() const;
    // Unscaled engine time at which the current or last playback starts.
    double startTime() const { return _startTime; }
    // How many plays were started on this source.
    int playCount() const { return _playCount; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void BeginPlayback(double delaySeconds);
    double Now() const;

    std::shared_ptr<AudioClip> _clip;
    bool _loop = false;
    float _volume = 1;
    bool _mute = false;
    bool _playing = false;
    double _startTime = 0;
    int _playCount = 0;
};

}  // namespace gorvane::audio
