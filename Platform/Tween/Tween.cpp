/*
 * Drives tweens from the frame clock. The manager's Update hands the frame's two deltas to Tick,
 * which turns them into a loop number and a 0..1 place that ApplyAt eases and passes to the
 * subclass's Apply. The first Tick past the delay calls Startup, so start values are read late.
 * Finish and Kill both end a tween by setting _killed, and the manager drops it after its next
 * pass. Setters and callbacks may kill or add tweens midway, which is why flags are rechecked and
 * lists copied.
 */
#include "Platform/Tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "Platform/Context/WorldContext.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"

namespace gorvane::tween {

namespace {
// Slack for rounding in summed frame deltas, so a delay or last loop ends on the frame that
// reaches it in all but the last digits.
constexpr double kEpsilon = 1e-6;
}  // namespace

TweenPtr Tween::SetDelay(float seconds) {
    _delay = seconds < 0 ? 0 : seconds;
    return Self();
}

TweenPtr Tween::SetEase(Ease ease) {
    _ease = ease;
    _curve.reset();
    return Self();
}

// The curve wins over _ease in ApplyAt until SetEase(Ease) resets it.
TweenPtr Tween::SetEase(AnimationCurve curve) {
    _curve = std::move(curve);
    return Self();
}

// A count of 0 becomes one play and a negative one becomes -1, so _loops is never 0.
TweenPtr Tween::SetLoops(int loops, LoopType type) {
    _loops = loops < 0 ? -1 : std::max(1, loops);
    _loopType = type;
    return Self();
}

TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
    _ignoreTimeScale = ignoreTimeScale;
    return Self();
}

TweenPtr Tween::SetSnapping(bool snapping) {
    _snapping = snapping;
    return Self();
}

TweenPtr Tween::SetTarget(std::shared_ptr<engine::Object> target) {
    _target = std::move(target);
    return Self();
}

TweenPtr Tween::OnComplete(std::function<void()> callback) {
    _onComplete = std::move(callback);
    return Self();
}

TweenPtr Tween::OnUpdate(std::function<void()> callback) {
    _onUpdate = std::move(callback);
    return Self();
}

TweenPtr Tween::OnKill(std::function<void()> callback) {
    _onKill = std::move(callback);
    return Self();
}

int Tween::CompletedLoops() const {
    if (_duration <= 0)
        return _complete ? std::max(1, _loops) : 0;
    // Without the slack, a position of 0.9999999 in a 1-second loop would still count as 0 loops
    // done.
    const int done = static_cast<int>(std::floor(_position / _duration + kEpsilon));
    return _loops < 0 ? done : std::min(done, _loops);
}

bool Tween::TargetGone() const {
    return _target && _target->IsDestroyed();
}

tasks::Task<void> Tween::Completion() {
    if (_complete)
        return tasks::CompletedTask();
    // Made on first request; a tween killed before that hands out an already canceled task.
    if (!_completion) {
        _completion = std::make_unique<tasks::CompletionSource<void>>();
        if (_killed)
            _completion->TrySetCanceled();
    }
    return _completion->GetTask();
}

void Tween::ApplyAt(int loop, float t) {
    // Time is mirrored before easing, so an odd yoyo loop retraces the same curve: t 0.25 is eased
    // as 0.75.
    const bool forward = _loopType == LoopType::Restart || loop % 2 == 0;
    const float time = forward ? t : 1 - t;
    const float progress = _curve ? _curve->Evaluate(time) : Evaluate(_ease, time);
    Apply(progress);
}

void Tween::Tick(float scaledDelta, float unscaledDelta) {
    if (_killed || _complete || _paused)
        return;
    if (TargetGone()) {
        Kill();
        return;
    }
    double delta = _ignoreTimeScale ? unscaledDelta : scaledDelta;
    if (_delayElapsed < _delay) {
        _delayElapsed += delta;
        if (_delayElapsed < _delay - kEpsilon)
            return;
        // Carries the overshoot into play time: with a 0.5 s delay, 0.48 elapsed and a 0.05 delta,
        // 0.03 is played at once.
        delta = std::max(0.0, _delayElapsed - _delay);
        _delayElapsed = _delay;
    }
    if (!_started) {
        _started = true;
        Startup();
        if (_killed)
            return;
    }
    _position += delta;
    // A zero duration ends here even when looping for ever, which also keeps the divisions below
    // from dividing by zero.
    if (_duration <= 0 ||
        (_loops > 0 && _position >= static_cast<double>(_duration) * _loops - kEpsilon)) {
        Finish();
        return;
    }
    // Position 5 with duration 2 gives loop 2 and t 0.5.
    const double loopsDone = std::floor(_position / _duration);
    const float t = static_cast<float>((_position - loopsDone * _duration) / _duration);
    ApplyAt(static_cast<int>(loopsDone), t);
    if (_onUpdate && !_killed)
        _onUpdate();
}

void Tween::Finish() {
    if (_killed || _complete)
        return;
    if (TargetGone()) {
        Kill();
        return;
    }
    if (!_started) {
        _started = true;
        Startup();
    }
    int lastLoop = _loops > 0 ? _loops - 1 : 0;
    if (_loops < 0 && _duration > 0)
        lastLoop = static_cast<int>(std::floor(_position / _duration));
    // Ends where the last loop ends: two yoyo loops give loop 1 and time 0, the start value.
    ApplyAt(lastLoop, 1);
    _position = _loops > 0 ? static_cast<double>(_duration) * _loops : (lastLoop + 1.0) * _duration;
    // Set before the callbacks run, so a Complete() from inside one returns at once.
    _complete = true;
    if (_onUpdate)
        _onUpdate();
    auto keep = Self();
    if (_onComplete) {
        auto callback = std::move(_onComplete);
        _onComplete = nullptr;
        callback();
    }
    _killed = true;
    if (_completion)
        _completion->TrySetResult();
    if (_onKill) {
        auto callback = std::move(_onKill);
        _onKill = nullptr;
        callback();
    }
}

void Tween::Complete() {
    Finish();
}

void Tween::Kill(bool complete) {
    if (complete) {
        Finish();
        return;
    }
    if (_killed)
        return;
    _killed = true;
    // Keeps the tween alive while the callback drops other references to it.
    auto keep = Self();
    if (_onKill) {
        auto callback = std::move(_onKill);
        _onKill = nullptr;
        callback();
    }
    if (_completion)
        _completion->TrySetCanceled();
}

void Tween::Restart() {
    if (_killed)
        return;
    _delayElapsed = 0;
    _position = 0;
    _paused = false;
    // Puts the start value back before Startup reads it again; otherwise the next play would begin
    // from the current place.
    if (_started && !TargetGone())
        ApplyAt(0, 0);
    _started = false;
}

// ---- manager ------------------------------------------------------------------

std::shared_ptr<TweenManager> TweenManager::Existing() {
    auto manager = context::RecordedInstance<TweenManager>();
    if (!manager || manager->IsDestroyed())
        return nullptr;
    return manager;
}

TweenManager& TweenManager::Instance() {
    if (auto manager = Existing())
        return *manager;
    auto object = engine::GameObject::Create("[Tweens]");
    object->DontDestroyOnLoad();
    auto manager = object->AddComponent<TweenManager>();
    // The manager is the world's: the next world makes its own.
    context::RecordInstance(manager);
    return *manager;
}

void TweenManager::Add(TweenPtr tween) {
    if (tween)
        _tweens.push_back(std::move(tween));
}

void TweenManager::Update(float deltaTime) {
    const float unscaled = engine::CurrentTime().unscaledDeltaTime;
    // Tweens made during the pass wait for the next frame.
    const std::size_t count = _tweens.size();
    // Goes by index with a copied pointer, since a tick may add tweens and so move the vector's
    // storage. The size is rechecked because OnDestroy can empty the list.
    for (std::size_t i = 0; i < count && i < _tweens.size(); ++i) {
        TweenPtr t = _tweens[i];
        if (!t->_killed)
            t->Tick(deltaTime, unscaled);
    }
    std::erase_if(_tweens, [](const TweenPtr& t) { return t->_killed; });
}

int TweenManager::Kill(const engine::Object* target, bool complete) {
    if (!target)
        return 0;
    int killed = 0;
    // A copy, because callbacks may add tweens to the list; those new ones are not killed.
    auto tweens = _tweens;
    for (auto& t : tweens) {
        if (t->_killed || t->_target.get() != target)
            continue;
        t->Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenManager::Complete(const engine::Object* target) {
    return Kill(target, true);
}

void TweenManager::KillAll(bool complete) {
    auto tweens = _tweens;
    for (auto& t : tweens)
        t->Kill(complete);
}

bool TweenManager::IsTweening(const engine::Object* target) const {
    return target && std::any_of(_tweens.begin(), _tweens.end(), [target](const TweenPtr& t) {
               return !t->_killed && t->_target.get() == target;
           });
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_tweens.begin(), _tweens.end(),
                                                  [](const TweenPtr& t) { return !t->_killed; }));
}

void TweenManager::OnDestroy() {
    // Taken out first, so callbacks find an empty list. The tweens are killed without completing,
    // which cancels tasks still waiting on them.
    auto tweens = std::move(_tweens);
    _tweens.clear();
    for (auto& t : tweens)
        t->Kill();
}

}  // namespace gorvane::tween
