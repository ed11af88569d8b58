#pragma once
// A particle system without particles: it keeps what effect code sets and reads (duration,
// lifetime multiplier, start rotation, loop) and a playing clock on the engine's time; its
// renderer keeps the flip.
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::render2d {

class ParticleSystem : public engine::Component {
public:
    ParticleSystem() { EnableUpdate(); }

    struct MainModule {
        float duration = 5;  // seconds of one cycle
        bool loop = false;
        float startLifetimeMultiplier = 1;
        // Constant lifetime of each particle, seconds.
        float startLifetime = 5;
        float startRotation = 0;  // radians
        bool playOnAwake = false;
    };
    MainModule main;

    void Play();
    void Stop();
    // Rewinds to `time` seconds (0: the start) and pauses; `restart` leaves it stopped.
    void Simulate(float time, bool withChildren = true, bool restart = true);
    void Clear() { _time = 0; }
    bool isPlaying() const { return _playing; }
    bool isStopped() const { return !_playing; }
    float time() const { return _time; }
    int playCount() const { return _plays; }

protected:
    void Start() override {
        if (main.playOnAwake)
            Play();
    }
    void Update(float deltaTime) override;

private:
    bool _playing = false;
    float _time = 0;
    int _plays = 0;
};

class ParticleSystemRenderer : public engine::Component {
public:
    // Mirrors the particles per axis (0 or 1).
    engine::Vector3 flip;
};

}  // namespace gorvane::render2d
