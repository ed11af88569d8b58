#pragma once
// The tweens the client makes: values, floats, vectors and colours through
// a getter and a setter, canvas-group and graphic fades, image fill, scroll
// positions, transform moves, scales and rotations, punches and shakes; and
// kill or complete by target.
#include <cmath>
#include <functional>
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Tween/Tween.h"

namespace gorvane::ui {
class CanvasGroup;
class Graphic;
class Image;
class ScrollRect;
}  // namespace gorvane::ui

namespace gorvane::tween {

enum class RotateMode {
    Fast = 0,           // the shortest way on each axis
    FastBeyond360 = 1,  // straight to the given angles, keeping full turns
};

// Unclamped interpolation of the tweened types.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline engine::Vector2 LerpUnclamped(engine::Vector2 a, engine::Vector2 b, float t) {
    return {LerpUnclamped(a.x, b.x, t), LerpUnclamped(a.y, b.y, t)};
}
inline engine::Vector3 LerpUnclamped(engine::Vector3 a, engine::Vector3 b, float t) {
    return {LerpUnclamped(a.x, b.x, t), LerpUnclamped(a.y, b.y, t), LerpUnclamped(a.z, b.z, t)};
}
inline engine::Color LerpUnclamped(engine::Color a, engine::Color b, float t) {
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

// A value read at start-up and written each frame.
template <class T>
class ValueTween : public Tween {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : Tween(duration), _getter(std::move(getter)), _setter(std::move(setter)), _end(end) {}
    const T& startValue() const { return _start; }
    const T& endValue() const { return _end; }

protected:
    void Startup() override { _start = _getter(); }
    void Apply(float progress) override {
        T value = LerpUnclamped(_start, _end, progress);
        if (snapping()) value = Snap(value);
        _setter(value);
    }

private:
    static float Snap(float v) { return std::round(v); }
    static engine::Vector2 Snap(engine::Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
    static engine::Vector3 Snap(engine::Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
    static engine::Color Snap(engine::Color c) { return c; }
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _start{};
    T _end;
};

// Generic tweens through a getter and a setter (no target unless set).
TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
TweenPtr To(std::function<engine::Vector2()> getter, std::function<void(engine::Vector2)> setter,
            engine::Vector2 end, float duration);
TweenPtr To(std::function<engine::Vector3()> getter, std::function<void(engine::Vector3)> setter,
            engine::Vector3 end, float duration);
TweenPtr To(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter, engine::Color end,
            float duration);
// A float from `from` to `to`, handed to `onValue` each frame.
TweenPtr Value(float from, float to, float duration, std::function<void(float)> onValue);

// Widgets (the widget is the target).
TweenPtr Fade(ui::CanvasGroup& group, float alpha, float duration);
TweenPtr Fade(ui::Graphic& graphic, float alpha, float duration);
TweenPtr ColorTo(ui::Graphic& graphic, engine::Color color, float duration);
TweenPtr FillAmount(ui::Image& image, float amount, float duration);
TweenPtr NormalizedPosition(ui::ScrollRect& scroll, engine::Vector2 position, float duration);
TweenPtr VerticalNormalizedPosition(ui::ScrollRect& scroll, float position, float duration);
TweenPtr HorizontalNormalizedPosition(ui::ScrollRect& scroll, float position, float duration);

// Transforms (the game object is the target).
TweenPtr Move(engine::GameObject& object, engine::Vector3 position, float duration, bool snapping = false);
TweenPtr LocalMove(engine::GameObject& object, engine::Vector3 position, float duration, bool snapping = false);
TweenPtr MoveY(engine::GameObject& object, float y, float duration, bool snapping = false);
TweenPtr AnchorPos(engine::GameObject& object, engine::Vector2 position, float duration, bool snapping = false);
TweenPtr SizeDelta(engine::GameObject& object, engine::Vector2 size, float duration);
TweenPtr Scale(engine::GameObject& object, engine::Vector3 scale, float duration);
TweenPtr Scale(engine::GameObject& object, float scale, float duration);
// To local Euler angles.
TweenPtr Rotate(engine::GameObject& object, engine::Vector3 euler, float duration,
                RotateMode mode = RotateMode::Fast);

// A punch swings the value away by `punch` and back, `vibrato` times per
// second, dying out; elasticity 0..1 is how far it swings past the start.
TweenPtr PunchScale(engine::GameObject& object, engine::Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
TweenPtr PunchPosition(engine::GameObject& object, engine::Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1, bool snapping = false);
TweenPtr PunchRotation(engine::GameObject& object, engine::Vector3 punch, float duration, int vibrato = 10,
                       float elasticity = 1);
// A shake jumps the value around its start within `strength`, `vibrato`
// times per second; `randomness` (0..180 degrees) varies each new
// direction; with `fadeOut` it calms towards the end. Ends at the start.
TweenPtr ShakePosition(engine::GameObject& object, float duration, engine::Vector3 strength, int vibrato = 10,
                       float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenPtr ShakePosition(engine::GameObject& object, float duration, float strength = 1, int vibrato = 10,
                       float randomness = 90, bool snapping = false, bool fadeOut = true);
TweenPtr ShakeScale(engine::GameObject& object, float duration, engine::Vector3 strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
TweenPtr ShakeRotation(engine::GameObject& object, float duration, engine::Vector3 strength, int vibrato = 10,
                       float randomness = 90, bool fadeOut = true);

// By target: every tween of the object. Return how many were affected.
int Kill(const engine::Object& target, bool complete = false);
int Complete(const engine::Object& target);
bool IsTweening(const engine::Object& target);
void KillAll(bool complete = false);
// Tweens playing or waiting in the running world.
std::size_t ActiveCount();

}  // namespace gorvane::tween
