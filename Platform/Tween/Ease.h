#pragma once
// Easings: how a tween's progress follows its time, each 0..1 -> 0..1
// (back and elastic overshoot on the way).
#include <string_view>
#include <vector>

namespace gorvane::tween {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// The default ease of a new tween.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);
// A plain function for the ease (for the toolkit's scrollers).
using EaseFunction = float (*)(float);
EaseFunction EaseFunctionOf(Ease ease);

// A designer's curve: keys with value and tangents, evaluated by cubic
// Hermite between keys and held flat outside them.
class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
    };
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;
    const std::vector<Key>& keys() const { return _keys; }
    bool empty() const { return _keys.empty(); }

private:
    std::vector<Key> _keys;
};

}  // namespace gorvane::tween
