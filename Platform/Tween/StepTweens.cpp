/*
 * Builds ready-made tweens on top of the general ones: one drives a slider's value, the other
 * scales an object to a peak and then to a resting size as an awaitable task.
 */
#include "Platform/Tween/StepTweens.h"

#include "Platform/Tween/Tweens.h"
#include "Platform/UI/Slider.h"

namespace gorvane::tween {

TweenPtr SliderValue(ui::Slider& slider, float value, float duration, bool notify) {
    // The lambdas hold a bare pointer that does not keep the slider alive, so they must not run
    // after it is gone.
    ui::Slider* s = &slider;
    auto tween = To([s] { return s->value(); },
                    [s, notify](float v) {
                        if (notify)
                            s->SetValue(v);
                        else
                            s->SetValueWithoutNotify(v);
                    },
                    value, duration);
    tween->SetTarget(slider.shared_from_this());
    return tween;
}

tasks::Task<void> PulseScale(engine::GameObject& object, float peak, float outSeconds, float rest,
                             float backSeconds) {
    // The object is held for the pulse's length; a destroyed one kills the
    // tweens, which cancels this task.
    std::shared_ptr<engine::GameObject> held = object.ptr();
    tasks::Task<void> out = Scale(*held, peak, outSeconds)->Completion();
    co_await out;
    // The object may have been destroyed by the time the first tween completes; no second one is
    // then started.
    if (held->IsDestroyed())
        throw tasks::OperationCanceledException();
    tasks::Task<void> back = Scale(*held, rest, backSeconds)->Completion();
    co_await back;
}

}  // namespace gorvane::tween
