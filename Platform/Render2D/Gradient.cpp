/*
 * Evaluates a gradient as two independent tracks, colour and alpha, through one shared search,
 * then joins the results. The search relies on keys being in time order, which SetKeys
 * establishes.
 */
#include "Platform/Render2D/Gradient.h"

#include <algorithm>

namespace gorvane::render2d {

namespace {

// The index of the last key whose time is <= t, and the one after it (or the same index).
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value fallback, Get get) {
    // An empty track yields the fallback; past this point front() and back() are valid.
    if (keys.empty())
        return fallback;
    if (t <= keys.front().time)
        return get(keys.front());
    if (t >= keys.back().time)
        return get(keys.back());
    // Stops at the first key whose time is not before t. With keys at 0, 0.5 and 1, t = 0.75 stops
    // at the last one, and f = 0.25 / 0.5 = 0.5.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time)
            continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (mode == GradientMode::Fixed)
            return get(b);
        const float span = b.time - a.time;
        const float f = span > 0 ? (t - a.time) / span : 1.0f;
        return Value::Lerp(get(a), get(b), f);
    }
    return get(keys.back());
}

// Leaves out alpha, so the alpha inside a colour key has no effect on the result.
struct Rgb {
    float r, g, b;
    static Rgb Lerp(Rgb x, Rgb y, float f) {
        return {engine::Lerp(x.r, y.r, f), engine::Lerp(x.g, y.g, f), engine::Lerp(x.b, y.b, f)};
    }
};
struct Alpha {
    float a;
    static Alpha Lerp(Alpha x, Alpha y, float f) { return {engine::Lerp(x.a, y.a, f)}; }
};

}  // namespace

Gradient::Gradient() {
    _colorKeys = {{engine::Color::White(), 0}, {engine::Color::White(), 1}};
    _alphaKeys = {{1, 0}, {1, 1}};
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys,
                       std::vector<GradientAlphaKey> alphaKeys) {
    // Stability matters for two keys at one time, which form a hard step: the first ends the blend
    // before it and the second starts the one after.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
}

engine::Color Gradient::Evaluate(float time) const {
    const float t = engine::Clamp01(time);
    const Rgb rgb = Sample(_colorKeys, t, mode, Rgb{1, 1, 1}, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    const Alpha alpha = Sample(_alphaKeys, t, mode, Alpha{1},
                               [](const GradientAlphaKey& k) { return Alpha{k.alpha}; });
    return {rgb.r, rgb.g, rgb.b, alpha.a};
}

}  // namespace gorvane::render2d
