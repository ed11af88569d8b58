/*
 * Computes easing curves and evaluates keyframe curves. An ease can be evaluated directly by its
 * enum value, or turned into a plain function pointer that leads back to the same evaluation, so
 * both ways give the same numbers. Keyframe curves are separate: their keys are sorted once on
 * construction, and evaluation relies on that order to find the two keys around a time.
 */
#include "Platform/Tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gorvane::tween {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1. As n equals d * d, the first reaches 1 at t = 1 / d. Each
// later one is centred on its own low point: the second spans 1 / d to 2 / d around 1.5 / d, and
// half a step from the centre adds 0.25 to its floor of 0.75. Changing one constant alone breaks
// the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Bakes the ease into the function's type, so that a pointer without any captured state can stand
// for it.
template <Ease E>
float Fn(float t) {
    return Evaluate(E, t);
}
}  // namespace

float Evaluate(Ease ease, float t) {
    // Pins both ends exactly. Some formulas miss them, such as InExpo, which would give 2^-10 at
    // 0, and the square roots of the circ eases need t within 0..1.
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The InOut eases play the In shape in the first half at double speed and half height,
            // then its mirror image. Here 0.25 gives 0.125 and 0.75 gives 0.875, and the halves
            // meet at 0.5.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(1 - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1 - std::pow(1 - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InElastic: {
            constexpr float c = 2 * kPi / 3;
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c);
        }
        // A sine wave of period 0.3 in t that fades around 1. The 0.75 shift makes the sine -1 at
        // t = 0, so the curve starts from 0.
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
        }
        // The 11.125 shift belongs to this period: at t = 0.5 the sine is -1, and both branches
        // give 0.5.
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            return t < 0.5f
                       ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                       : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            // Halving the height would halve the swing as well; the larger factor keeps it at
            // about 0.1.
            constexpr float c = kBack * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        // The same bounces run backwards in time and upside down, so the small ones come first.
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

EaseFunction EaseFunctionOf(Ease ease) {
    switch (ease) {
// Each use expands to a case returning its own instantiation of Fn. A new ease needs a line here
// as well as a case in Evaluate; without it the linear function at the end is returned.
#define GORVANE_EASE(name) \
    case Ease::name:       \
        return &Fn<Ease::name>
        GORVANE_EASE(Linear);
        GORVANE_EASE(InSine);
        GORVANE_EASE(OutSine);
        GORVANE_EASE(InOutSine);
        GORVANE_EASE(InQuad);
        GORVANE_EASE(OutQuad);
        GORVANE_EASE(InOutQuad);
        GORVANE_EASE(InCubic);
        GORVANE_EASE(OutCubic);
        GORVANE_EASE(InOutCubic);
        GORVANE_EASE(InQuart);
        GORVANE_EASE(OutQuart);
        GORVANE_EASE(InOutQuart);
        GORVANE_EASE(InQuint);
        GORVANE_EASE(OutQuint);
        GORVANE_EASE(InOutQuint);
        GORVANE_EASE(InExpo);
        GORVANE_EASE(OutExpo);
        GORVANE_EASE(InOutExpo);
        GORVANE_EASE(InCirc);
        GORVANE_EASE(OutCirc);
        GORVANE_EASE(InOutCirc);
        GORVANE_EASE(InElastic);
        GORVANE_EASE(OutElastic);
        GORVANE_EASE(InOutElastic);
        GORVANE_EASE(InBack);
        GORVANE_EASE(OutBack);
        GORVANE_EASE(InOutBack);
        GORVANE_EASE(InBounce);
        GORVANE_EASE(OutBounce);
        GORVANE_EASE(InOutBounce);
#undef GORVANE_EASE
    }
    return &Fn<Ease::Linear>;
}

// Keys may come in any order, but those with equal times end up in no particular order among
// themselves.
AnimationCurve::AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
    std::sort(_keys.begin(), _keys.end(),
              [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Equal tangents matching the slope reduce the cubic to a straight line: from (0, 0) to (2, 10)
// the slope is 5 and time 1 gives 5. Equal times get slope 0 instead of a division by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

// Zero tangents flatten both ends; a quarter of the way in time covers about 0.156 of the
// distance.
AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty())
        return 0;
    if (time <= _keys.front().time)
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // Finds the first key later than `time`. With `time` between the first and last key, that key
    // has a predecessor, and the pair encloses `time`.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float dt = b.time - a.time;
    if (dt <= 0)
        return b.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs 0..1 across the segment, so they are
    // scaled by dt.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace gorvane::tween
