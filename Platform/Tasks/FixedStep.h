#pragma once
// Fixed physics steps cut from variable frames: each frame's (scaled) delta is added to an
// accumulator and every whole step in it runs the callback once, so a timer driven by the steps
// advances in equal increments whatever the frame rate. Main thread only.
#include <cstdint>

namespace gorvane::tasks {

// The physics step of the engine, seconds.
inline constexpr float kFixedDeltaTime = 0.02f;

class FixedStepClock {
public:
    explicit FixedStepClock(float step = kFixedDeltaTime)
        : _step(step > 0 ? step : kFixedDeltaTime) {}

    // Adds `delta` seconds and runs `onStep(step)` for every step completed; returns how many.
    template <class F>
    int Advance(float delta, F&& onStep) {
        if (delta > 0)
            _accumulated += delta;
        int steps = 0;
        // A small tolerance keeps 0.06 s of frames from counting as 2.999 steps.
        while (_accumulated + 1e-7 >= _step) {
            _accumulated -= _step;
            ++_steps;
            ++steps;
            onStep(_step);
        }
        return steps;
    }
    // Forgets the partial step and the count of steps.
    void Reset() {
        _accumulated = 0;
        _steps = 0;
    }
    float step() const { return _step; }
    // Steps run since the last reset.
    std::int64_t Steps() const { return _steps; }
    // Seconds of whole steps since the last reset.
    double Elapsed() const { return static_cast<double>(_steps) * _step; }

private:
    float _step;
    double _accumulated = 0;
    std::int64_t _steps = 0;
};

}  // namespace gorvane::tasks
