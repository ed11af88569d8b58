#pragma once
// Tweens made of steps: a slider moved with or without its value-changed
// notice on every step, and an awaitable scale pulse (out to a peak, back to
// rest).
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Tween.h"

namespace gorvane::ui {
class Slider;
}

namespace gorvane::tween {

// Moves the slider's value to `value`; every step notifies the slider's
// listeners only when `notify`. The slider is the target.
TweenPtr SliderValue(ui::Slider& slider, float value, float duration, bool notify);

// Scales the object uniformly to `peak` over `outSeconds`, then back to
// `rest` over `backSeconds`. Completes when the way back has completed;
// canceled when either tween is killed first (the object destroyed, or a
// kill by target). Pulses on the same object do not wait for each other.
tasks::Task<void> PulseScale(engine::GameObject& object, float peak, float outSeconds, float rest,
                             float backSeconds);

}  // namespace gorvane::tween
