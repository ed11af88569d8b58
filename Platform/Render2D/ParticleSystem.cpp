/*
 * Runs a playback clock that advances only while playing and wraps or stops at the end of a cycle.
 */
#include "Platform/Render2D/ParticleSystem.h"

#include <cmath>

namespace gorvane::render2d {

void ParticleSystem::Play() {
    // Calling Play while already playing does not count as another play.
    if (!_playing)
        ++_plays;
    _playing = true;
}

void ParticleSystem::Stop() {
    _playing = false;
}

void ParticleSystem::Simulate(float time, bool, bool restart) {
    _time = time < 0 ? 0 : time;
    if (restart)
        _playing = false;
}

void ParticleSystem::Update(float deltaTime) {
    if (!_playing)
        return;
    _time += deltaTime;
    if (_time >= main.duration) {
        // Wrapping keeps the overshoot: 5.2 seconds of a 5 second cycle becomes 0.2. A zero
        // duration stops instead, since fmod by zero gives NaN.
        if (main.loop && main.duration > 0) {
            _time = std::fmod(_time, main.duration);
        } else {
            _time = main.duration;
            _playing = false;
        }
    }
}

}  // namespace gorvane::render2d
