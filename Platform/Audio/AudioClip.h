#pragma once
// A sound as the engine knows it: a name and a length in seconds. Headless, a
// clip carries no samples; its length is what decides how long it plays.
#include <string>

#include "Platform/Engine/Object.h"

namespace gorvane::audio {

class AudioClip : public engine::Object {
public:
    AudioClip(std::string name, float lengthSeconds)
        : _length(lengthSeconds < 0 ? 0 : lengthSeconds) {
        SetName(std::move(name));
    }
    // Seconds.
    float length() const { return _length; }
    void Destroy() { MarkDestroyed(); }

private:
    float _length;
};

}  // namespace gorvane::audio
