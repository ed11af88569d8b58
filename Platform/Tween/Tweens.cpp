/*
 * Builds the concrete tweens and queues them with the manager. Most calls wrap a property in a
 * getter and a setter and pass them to Make, which creates a ValueTween; shortest-way rotation
 * uses FastRotate, and punches and shakes share OffsetTween. Nothing moves during the call: the
 * start is read on the first tick after the delay, so settings chained onto the result still apply
 * in time. The lambdas hold raw pointers, which stay valid because the tween also holds a
 * reference to the same object as its target. The functions at the end act on tweens by target,
 * without creating a manager.
 */
#include "Platform/Tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Platform/Context/WorldContext.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/ScrollRect.h"

namespace gorvane::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Gives the tween a shared reference, so the object must already be owned by a shared_ptr when a
// tween is made for it.
std::shared_ptr<engine::Object> TargetOf(engine::Object& object) {
    return object.shared_from_this();
}

template <class T>
TweenPtr Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
              std::shared_ptr<engine::Object> target) {
    // The end value is fixed here, while the start is left to the getter at Startup.
    auto tween =
        std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
    // Without a target the tween is not found by Kill, Complete or IsTweening, and does not stop
    // when some object is destroyed.
    if (target)
        tween->SetTarget(std::move(target));
    return detail::Launch<Tween>(tween);
}

// Brings an angle difference into -180..180. fmod keeps the sign and leaves less than a full turn,
// so one correction is enough: 270 becomes -90, -340 becomes 20, and 180 stays 180.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

// Local Euler angles to the equivalent end angles nearest the start (read
// when the tween starts), the shortest way on each axis.
class FastRotate : public Tween {
public:
    FastRotate(engine::GameObject* object, engine::Vector3 euler, float duration)
        : Tween(duration), _object(object), _euler(euler) {}

protected:
    // The end depends on the start, so it can only be worked out here. From 350 to a wanted 10 the
    // difference is -340, wrapped to 20, and the end becomes 370; interpolating 350 to 370 crosses
    // the full turn instead of going back through 180.
    void Startup() override {
        _from = _object->transform().localEulerAngles;
        _to = {_from.x + WrapDegrees(_euler.x - _from.x), _from.y + WrapDegrees(_euler.y - _from.y),
               _from.z + WrapDegrees(_euler.z - _from.z)};
    }
    void Apply(float progress) override {
        _object->transform().localEulerAngles = LerpUnclamped(_from, _to, progress);
    }

private:
    // Not owning; Rotate sets the same object as the target, and that reference keeps this pointer
    // valid.
    engine::GameObject* _object;
    engine::Vector3 _euler;
    engine::Vector3 _from;
    engine::Vector3 _to;
};

// A Vector3 moved around its start by an offset that is a function of the
// eased progress and ends at zero.
class OffsetTween : public Tween {
public:
    // The meaning of `points` depends on `swing`: two entries holding the punch and the half-swing
    // count, or the shake's path. Both forms need at least two entries, because Offset reads index
    // 1 or subtracts 2 from the unsigned size.
    OffsetTween(std::function<engine::Vector3()> getter,
                std::function<void(engine::Vector3)> setter, float duration,
                std::vector<engine::Vector3> points, bool swing, float elasticity)
        : Tween(duration),
          _getter(std::move(getter)),
          _setter(std::move(setter)),
          _points(std::move(points)),
          _swing(swing),
          _elasticity(std::clamp(elasticity, 0.0f, 1.0f)) {}

protected:
    // Whatever value is there on the first tick becomes the rest value. A punch or shake that
    // starts while another is displacing the same property takes the displaced value as its rest.
    void Startup() override { _start = _getter(); }
    void Apply(float progress) override {
        // Added to the stored start each time, so offsets never accumulate. The clamp keeps an
        // overshooting ease from indexing past the points or turning the fade factor negative.
        engine::Vector3 value = _start + Offset(std::clamp(progress, 0.0f, 1.0f));
        if (snapping())
            value = {std::round(value.x), std::round(value.y), std::round(value.z)};
        _setter(value);
    }

private:
    engine::Vector3 Offset(float p) const {
        if (_swing) {
            // _points[0] is the punch, _points[1].x the half-swing count.
            const float halfSwings = _points[1].x;
            // Each half-swing is one half period of the sine: positive towards the punch, negative
            // past the start.
            float wave = std::sin(p * halfSwings * kPi);
            // Elasticity shrinks only the far side; at 0 the value waits at the start during those
            // halves instead of passing it.
            if (wave < 0)
                wave *= _elasticity;
            // The fade makes the offset zero at p 1. With 10 half-swings, p 0.05 gives a wave of 1
            // and 0.95 of the punch; p 0.15 gives -1, so -0.85 of it at elasticity 1 and -0.425 at
            // 0.5.
            return _points[0] * (wave * (1 - p));
        }
        // Piecewise linear through the shake points (first and last zero).
        const float place = p * static_cast<float>(_points.size() - 1);
        // At p 1 the place is the last point itself, which has no successor. With 7 points, place
        // 6 is held to segment 5 with f 1, giving the last point.
        const std::size_t i = std::min(static_cast<std::size_t>(place), _points.size() - 2);
        const float f = place - static_cast<float>(i);
        return LerpUnclamped(_points[i], _points[i + 1], f);
    }

    std::function<engine::Vector3()> _getter;
    std::function<void(engine::Vector3)> _setter;
    std::vector<engine::Vector3> _points;
    bool _swing;
    float _elasticity;
    engine::Vector3 _start;
};

TweenPtr Punch(std::function<engine::Vector3()> getter, std::function<void(engine::Vector3)> setter,
               engine::GameObject& object, engine::Vector3 punch, float duration, int vibrato,
               float elasticity) {
    // Here vibrato counts half-swings per second: 10 over 0.5 s gives 5. The floor keeps the count
    // whole, and the minimum of 2 leaves even a very short punch one swing out and one past the
    // start.
    const float halfSwings = std::max(2.0f, std::floor(static_cast<float>(vibrato) * duration));
    auto tween = std::make_shared<OffsetTween>(
        std::move(getter), std::move(setter), duration,
        std::vector<engine::Vector3>{punch, {halfSwings, 0, 0}}, true, elasticity);
    tween->SetTarget(TargetOf(object));
    // The swings are spaced evenly in eased progress, so this ease makes them quick at first and
    // slower towards the end.
    tween->SetEase(Ease::OutQuad);
    return detail::Launch<Tween>(tween);
}

// The shakes' random sequence: the world's, so every world shakes the same way.
struct ShakeRandom {
    std::mt19937 random{20240611u};
};
// The generator is created on first use and its state carries on from shake to shake, so adding,
// removing or reordering draws changes the shakes that follow in that world.
std::mt19937& Random() {
    return context::WorldContext::Running().GetOrEmplace<ShakeRandom>().random;
}

TweenPtr Shake(std::function<engine::Vector3()> getter, std::function<void(engine::Vector3)> setter,
               engine::GameObject& object, float duration, engine::Vector3 strength, int vibrato,
               float randomness, bool fadeOut) {
    // One point per step: vibrato 10 over 0.5 s gives 5 points, 7 with the zeros at both ends. At
    // least one step is kept so that a very short shake still moves.
    const int steps = std::max(1, static_cast<int>(static_cast<float>(vibrato) * duration));
    std::uniform_real_distribution<float> unit(0, 1);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<engine::Vector3> points;
    points.reserve(static_cast<std::size_t>(steps) + 2);
    // Starting from zero offset lets the value travel to the first shake point instead of jumping
    // there.
    points.push_back({});
    // The whole path is drawn now, not at Startup, so the order in which shakes are created
    // decides their shapes.
    float angle = unit(Random()) * 360;
    for (int k = 0; k < steps; ++k) {
        // Each new direction is the opposite of the last, turned by up to `randomness` either way.
        // At 0 the shake goes back and forth along one line; at 90 the turn is between 90 and 270
        // degrees; at 180 it can be in any direction.
        if (k > 0)
            angle = angle + 180 + (unit(Random()) * 2 - 1) * randomness;
        // With 5 steps the strength falls 1, 0.8, 0.6, 0.4, 0.2; the closing zero point then
        // completes the fade.
        const float amount =
            fadeOut ? static_cast<float>(steps - k) / static_cast<float>(steps) : 1.0f;
        const float rad = angle * kPi / 180;
        // Draws only when z is used, so a flat shake takes one number per step from the shared
        // sequence instead of two.
        const float z = strength.z != 0 ? (unit(Random()) * 2 - 1) : 0;
        points.push_back({std::cos(rad) * strength.x * amount, std::sin(rad) * strength.y * amount,
                          z * strength.z * amount});
    }
    // Brings the value back to its start even when fadeOut is off.
    points.push_back({});
    auto tween = std::make_shared<OffsetTween>(std::move(getter), std::move(setter), duration,
                                               std::move(points), false, 1);
    tween->SetTarget(TargetOf(object));
    // Keeps the points evenly spaced in time, so the rate stays the one vibrato asks for.
    tween->SetEase(Ease::Linear);
    return detail::Launch<Tween>(tween);
}

}  // namespace

TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float end,
            float duration) {
    // With no target, whatever the two functions capture must stay valid until the tween ends,
    // unless the caller ties it to an object with SetTarget.
    return Make<float>(std::move(getter), std::move(setter), end, duration, nullptr);
}
TweenPtr To(std::function<engine::Vector2()> getter, std::function<void(engine::Vector2)> setter,
            engine::Vector2 end, float duration) {
    return Make<engine::Vector2>(std::move(getter), std::move(setter), end, duration, nullptr);
}
TweenPtr To(std::function<engine::Vector3()> getter, std::function<void(engine::Vector3)> setter,
            engine::Vector3 end, float duration) {
    return Make<engine::Vector3>(std::move(getter), std::move(setter), end, duration, nullptr);
}
TweenPtr To(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
            engine::Color end, float duration) {
    return Make<engine::Color>(std::move(getter), std::move(setter), end, duration, nullptr);
}

TweenPtr Value(float from, float to, float duration, std::function<void(float)> onValue) {
    // The getter returns the captured `from`, so neither a delay nor a restart changes where this
    // tween begins.
    return Make<float>([from] { return from; }, std::move(onValue), to, duration, nullptr);
}

TweenPtr Fade(ui::CanvasGroup& group, float alpha, float duration) {
    // The raw pointer avoids a second shared reference in each lambda; the target passed below
    // keeps the group's memory valid.
    ui::CanvasGroup* g = &group;
    return Make<float>([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha,
                       duration, TargetOf(group));
}

TweenPtr Fade(ui::Graphic& graphic, float alpha, float duration) {
    ui::Graphic* g = &graphic;
    return Make<float>([g] { return g->color().a; },
                       [g](float a) {
                           // The colour is read afresh on each step and only alpha is replaced, so
                           // changes made to red, green and blue in the meantime survive.
                           auto c = g->color();
                           c.a = a;
                           g->SetColor(c);
                       },
                       alpha, duration, TargetOf(graphic));
}

TweenPtr ColorTo(ui::Graphic& graphic, engine::Color color, float duration) {
    ui::Graphic* g = &graphic;
    // Writes all four channels. Run together with Fade on the same graphic, the one ticked later
    // decides the alpha of that frame.
    return Make<engine::Color>([g] { return g->color(); }, [g](engine::Color c) { g->SetColor(c); },
                               color, duration, TargetOf(graphic));
}

// Only the end is clamped; an overshooting ease can still pass the setter values outside 0..1.
TweenPtr FillAmount(ui::Image& image, float amount, float duration) {
    ui::Image* i = &image;
    return Make<float>([i] { return i->fillAmount(); }, [i](float f) { i->SetFillAmount(f); },
                       std::clamp(amount, 0.0f, 1.0f), duration, TargetOf(image));
}

TweenPtr NormalizedPosition(ui::ScrollRect& scroll, engine::Vector2 position, float duration) {
    ui::ScrollRect* s = &scroll;
    return Make<engine::Vector2>([s] { return s->normalizedPosition(); },
                                 [s](engine::Vector2 p) { s->SetNormalizedPosition(p); }, position,
                                 duration, TargetOf(scroll));
}

// Drives one axis only, so it can run beside a horizontal tween with its own duration and ease.
TweenPtr VerticalNormalizedPosition(ui::ScrollRect& scroll, float position, float duration) {
    ui::ScrollRect* s = &scroll;
    return Make<float>([s] { return s->verticalNormalizedPosition(); },
                       [s](float p) { s->SetVerticalNormalizedPosition(p); }, position, duration,
                       TargetOf(scroll));
}

TweenPtr HorizontalNormalizedPosition(ui::ScrollRect& scroll, float position, float duration) {
    ui::ScrollRect* s = &scroll;
    return Make<float>([s] { return s->horizontalNormalizedPosition(); },
                       [s](float p) { s->SetHorizontalNormalizedPosition(p); }, position, duration,
                       TargetOf(scroll));
}

TweenPtr Move(engine::GameObject& object, engine::Vector3 position, float duration, bool snapping) {
    engine::GameObject* o = &object;
    // Works on the world position, while LocalMove works on the one relative to the parent.
    return Make<engine::Vector3>([o] { return o->transform().position(); },
                                 [o](engine::Vector3 p) { o->transform().SetPosition(p); },
                                 position, duration, TargetOf(object))
        ->SetSnapping(snapping);
}

TweenPtr LocalMove(engine::GameObject& object, engine::Vector3 position, float duration,
                   bool snapping) {
    engine::GameObject* o = &object;
    return Make<engine::Vector3>([o] { return o->transform().localPosition; },
                                 [o](engine::Vector3 p) { o->transform().localPosition = p; },
                                 position, duration, TargetOf(object))
        ->SetSnapping(snapping);
}

TweenPtr MoveY(engine::GameObject& object, float y, float duration, bool snapping) {
    engine::GameObject* o = &object;
    return Make<float>([o] { return o->transform().position().y; },
                       [o](float v) {
                           // x and z are reread on each step, so other code may move the object
                           // along them while y is tweened.
                           auto p = o->transform().position();
                           p.y = v;
                           o->transform().SetPosition(p);
                       },
                       y, duration, TargetOf(object))
        ->SetSnapping(snapping);
}

TweenPtr AnchorPos(engine::GameObject& object, engine::Vector2 position, float duration,
                   bool snapping) {
    engine::GameObject* o = &object;
    return Make<engine::Vector2>([o] { return o->transform().anchoredPosition; },
                                 [o](engine::Vector2 p) { o->transform().anchoredPosition = p; },
                                 position, duration, TargetOf(object))
        ->SetSnapping(snapping);
}

TweenPtr SizeDelta(engine::GameObject& object, engine::Vector2 size, float duration) {
    engine::GameObject* o = &object;
    return Make<engine::Vector2>([o] { return o->transform().sizeDelta(); },
                                 [o](engine::Vector2 s) { o->transform().SetSizeDelta(s); }, size,
                                 duration, TargetOf(object));
}

TweenPtr Scale(engine::GameObject& object, engine::Vector3 scale, float duration) {
    engine::GameObject* o = &object;
    return Make<engine::Vector3>([o] { return o->transform().localScale; },
                                 [o](engine::Vector3 s) { o->transform().localScale = s; }, scale,
                                 duration, TargetOf(object));
}

TweenPtr Scale(engine::GameObject& object, float scale, float duration) {
    return Scale(object, engine::Vector3{scale, scale, scale}, duration);
}

// From 0 to 720 on one axis, Fast finds no difference and stays in place, while the other mode
// makes two full turns. From 350 to 10, Fast goes 20 forwards and the other mode 340 backwards.
TweenPtr Rotate(engine::GameObject& object, engine::Vector3 euler, float duration,
                RotateMode mode) {
    engine::GameObject* o = &object;
    if (mode == RotateMode::Fast) {
        auto tween = std::make_shared<FastRotate>(o, euler, duration);
        tween->SetTarget(TargetOf(object));
        return detail::Launch<Tween>(tween);
    }
    return Make<engine::Vector3>([o] { return o->transform().localEulerAngles; },
                                 [o](engine::Vector3 e) { o->transform().localEulerAngles = e; },
                                 euler, duration, TargetOf(object));
}

// The punch is added to the scale, not multiplied: at scale 1 a punch of 0.2 swings to just under
// 1.2 first.
TweenPtr PunchScale(engine::GameObject& object, engine::Vector3 punch, float duration, int vibrato,
                    float elasticity) {
    engine::GameObject* o = &object;
    return Punch([o] { return o->transform().localScale; },
                 [o](engine::Vector3 s) { o->transform().localScale = s; }, object, punch, duration,
                 vibrato, elasticity);
}

TweenPtr PunchPosition(engine::GameObject& object, engine::Vector3 punch, float duration,
                       int vibrato, float elasticity, bool snapping) {
    engine::GameObject* o = &object;
    return Punch([o] { return o->transform().localPosition; },
                 [o](engine::Vector3 p) { o->transform().localPosition = p; }, object, punch,
                 duration, vibrato, elasticity)
        ->SetSnapping(snapping);
}

// Offsets are plain degrees added to each local Euler angle, with no wrapping.
TweenPtr PunchRotation(engine::GameObject& object, engine::Vector3 punch, float duration,
                       int vibrato, float elasticity) {
    engine::GameObject* o = &object;
    return Punch([o] { return o->transform().localEulerAngles; },
                 [o](engine::Vector3 e) { o->transform().localEulerAngles = e; }, object, punch,
                 duration, vibrato, elasticity);
}

// Shakes the local position, so an object whose parent moves shakes around its place in that
// parent.
TweenPtr ShakePosition(engine::GameObject& object, float duration, engine::Vector3 strength,
                       int vibrato, float randomness, bool snapping, bool fadeOut) {
    engine::GameObject* o = &object;
    return Shake([o] { return o->transform().localPosition; },
                 [o](engine::Vector3 p) { o->transform().localPosition = p; }, object, duration,
                 strength, vibrato, randomness, fadeOut)
        ->SetSnapping(snapping);
}

TweenPtr ShakePosition(engine::GameObject& object, float duration, float strength, int vibrato,
                       float randomness, bool snapping, bool fadeOut) {
    // A z strength of 0 keeps the shake in the xy plane.
    return ShakePosition(object, duration, engine::Vector3{strength, strength, 0}, vibrato,
                         randomness, snapping, fadeOut);
}

TweenPtr ShakeScale(engine::GameObject& object, float duration, engine::Vector3 strength,
                    int vibrato, float randomness, bool fadeOut) {
    engine::GameObject* o = &object;
    return Shake([o] { return o->transform().localScale; },
                 [o](engine::Vector3 s) { o->transform().localScale = s; }, object, duration,
                 strength, vibrato, randomness, fadeOut);
}

// Strength is in degrees per axis. With only z set, the x and y offsets are zero and z gets a
// random part of its strength at each point.
TweenPtr ShakeRotation(engine::GameObject& object, float duration, engine::Vector3 strength,
                       int vibrato, float randomness, bool fadeOut) {
    engine::GameObject* o = &object;
    return Shake([o] { return o->transform().localEulerAngles; },
                 [o](engine::Vector3 e) { o->transform().localEulerAngles = e; }, object, duration,
                 strength, vibrato, randomness, fadeOut);
}

int Kill(const engine::Object& target, bool complete) {
    // Existing() rather than Instance(): with no manager there are no tweens, and asking should
    // not create one.
    auto manager = TweenManager::Existing();
    return manager ? manager->Kill(&target, complete) : 0;
}

// Jumps the target's tweens to their ends and runs their completion callbacks; with no manager the
// count is 0.
int Complete(const engine::Object& target) {
    auto manager = TweenManager::Existing();
    return manager ? manager->Complete(&target) : 0;
}

bool IsTweening(const engine::Object& target) {
    auto manager = TweenManager::Existing();
    return manager && manager->IsTweening(&target);
}

void KillAll(bool complete) {
    if (auto manager = TweenManager::Existing())
        manager->KillAll(complete);
}

// Paused and delayed tweens count too; killed ones the manager has not yet dropped do not.
std::size_t ActiveCount() {
    auto manager = TweenManager::Existing();
    return manager ? manager->ActiveCount() : 0;
}

}  // namespace gorvane::tween
