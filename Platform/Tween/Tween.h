#pragma once
// Tweens: a value driven from its start to an end over a duration, on the
// engine's frames. Every tween is ticked once per frame by the one tween
// manager (a component kept across scene loads, made on first use).
//
// A tween starts playing when it is made and first moves on the next frame;
// it takes its start value when it first moves (after its delay). A tween
// with a target is killed, without applying again, as soon as its target is
// found destroyed; it holds a reference to the target, so the target's
// memory stays valid and it survives re-parenting. Completed tweens are
// killed and dropped by the manager.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Ease.h"

namespace gorvane::tween {

enum class LoopType {
    Restart = 0,  // each loop plays from the start again
    Yoyo = 1,     // loops play forwards, then backwards, in turn
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings; each returns the tween so they chain:
    //   tween::Fade(group, 0, 0.5f)->SetDelay(0.5f)->OnComplete(...)
    TweenPtr SetDelay(float seconds);
    TweenPtr SetEase(Ease ease);
    TweenPtr SetEase(AnimationCurve curve);
    // `loops` plays (-1 = for ever).
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs on the unscaled clock (not slowed by the time scale).
    TweenPtr SetUpdate(bool ignoreTimeScale);
    // Rounds the applied values to whole units.
    TweenPtr SetSnapping(bool snapping);
    // The object the tween belongs to (kill by target; killed with it).
    TweenPtr SetTarget(std::shared_ptr<engine::Object> target);
    TweenPtr OnComplete(std::function<void()> callback);
    TweenPtr OnUpdate(std::function<void()> callback);
    TweenPtr OnKill(std::function<void()> callback);

    void Play() { _paused = false; }
    void Pause() { _paused = true; }
    void TogglePause() { _paused = !_paused; }
    bool IsPlaying() const { return !_paused && !_killed && !_complete; }
    bool IsActive() const { return !_killed; }
    bool IsComplete() const { return _complete; }
    // Jumps to the end (of the last loop; of the current one when looping
    // for ever), runs the completion callbacks and kills the tween.
    void Complete();
    // Stops the tween where it is (after completing it when `complete`).
    void Kill(bool complete = false);
    // Restarts from the start values, delay included.
    void Restart();

    float Duration() const { return _duration; }
    float Delay() const { return _delay; }
    int Loops() const { return _loops; }
    // Seconds played since the delay ended, across loops.
    double Elapsed() const { return _position; }
    int CompletedLoops() const;
    const std::shared_ptr<engine::Object>& target() const { return _target; }

    // Completes when the tween completes; canceled (awaiting throws
    // OperationCanceledException) when it is killed before completing.
    tasks::Task<void> Completion();

protected:
    explicit Tween(float duration) : _duration(duration < 0 ? 0 : duration) {}
    // Reads the start values (first move after the delay, or a restart).
    virtual void Startup() {}
    // Applies `progress`: the eased 0..1 place between start and end (may
    // overshoot for back and elastic easings).
    virtual void Apply(float progress) = 0;
    bool snapping() const { return _snapping; }

private:
    friend class TweenManager;
    void Tick(float scaledDelta, float unscaledDelta);
    void ApplyAt(int loop, float t);
    bool TargetGone() const;
    void Finish();
    TweenPtr Self() { return shared_from_this(); }

    float _duration;
    float _delay = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    Ease _ease = kDefaultEase;
    std::optional<AnimationCurve> _curve;
    bool _ignoreTimeScale = false;
    bool _snapping = false;
    std::shared_ptr<engine::Object> _target;
    std::function<void()> _onComplete;
    std::function<void()> _onUpdate;
    std::function<void()> _onKill;
    std::unique_ptr<tasks::CompletionSource<void>> _completion;

    double _delayElapsed = 0;
    double _position = 0;
    bool _started = false;
    bool _paused = false;
    bool _killed = false;
    bool _complete = false;
};

// Ticks every tween once per frame; kept across scene loads. Made on first
// use in the running world.
class TweenManager : public engine::Component {
public:
    TweenManager() { EnableUpdate(); }
    static TweenManager& Instance();
    // The manager of the running world, or null when none was made yet.
    static std::shared_ptr<TweenManager> Existing();

    void Add(TweenPtr tween);
    // Kills every tween of `target`; returns how many.
    int Kill(const engine::Object* target, bool complete = false);
    int Complete(const engine::Object* target);
    void KillAll(bool complete = false);
    bool IsTweening(const engine::Object* target) const;
    std::size_t ActiveCount() const;

protected:
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    std::vector<TweenPtr> _tweens;
};

namespace detail {
// Registers a new tween with the manager and hands it back.
template <class T>
std::shared_ptr<T> Launch(std::shared_ptr<T> tween) {
    TweenManager::Instance().Add(tween);
    return tween;
}
}  // namespace detail

}  // namespace gorvane::tween
