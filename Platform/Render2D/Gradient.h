#pragma once
// Colour gradients: colour keys and alpha keys at times 0..1, evaluated by blending between
// neighbouring keys or holding each key's value up to its time.
#include <vector>

#include "Platform/Engine/Math.h"

namespace gorvane::render2d {

enum class GradientMode { Blend = 0, Fixed = 1 };

struct GradientColorKey {
    engine::Color color;
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    // A white, opaque gradient.
    Gradient();

    GradientMode mode = GradientMode::Blend;

    // Keys are kept ordered by time (stable for equal times).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphaKeys; }

    // The colour at `time` (clamped to 0..1).
    engine::Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
};

}  // namespace gorvane::render2d
