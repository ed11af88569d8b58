/*
 * Plays a button's selection as chained tweens: the operations run as spawned coroutines, and a
 * directional selection or a shake first waits for the way back to rest before it adds its own
 * motion. Setup has to run before them, because the return moves the holder to _originalPosition,
 * which is zero until then. The operations share _scaleTween: Anin replaces it, while the returns
 * pause it and later kill it only if it is still the current one.
 */
#include "UI/Battle/AbilityButtonAnimation.h"

#include "Platform/Tasks/Try.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

namespace {

constexpr float kHalfSqrt2 = 0.70710677f;

// Waits for a tween to end, completed or killed.
tasks::Task<void> Finished(tween::TweenPtr tween) {
    tasks::Task<void> completion = tween->Completion();
    co_await tasks::IgnoringFailure(completion);
}

// A tween of one world coordinate of `object` (0: x, 1: y) to `value`.
tween::TweenPtr MoveAxis(engine::GameObject& object, int axis, float value, float duration) {
    engine::Transform* transform = &object.transform();
    return tween::To(
               [transform, axis] {
                   const engine::Vector3 p = transform->position();
                   return axis == 0 ? p.x : p.y;
               },
               [transform, axis](float v) {
                   // The position is read afresh at each step and only one coordinate replaced, so
                   // the other axis keeps whatever else has moved it.
                   engine::Vector3 p = transform->position();
                   (axis == 0 ? p.x : p.y) = v;
                   transform->SetPosition(p);
               },
               value, duration)
        ->SetTarget(object.ptr());
}

}  // namespace

std::shared_ptr<AbilityButtonAnimationTest> AbilityButtonAnimationTest::Self() {
    return std::static_pointer_cast<AbilityButtonAnimationTest>(shared_from_this());
}

void AbilityButtonAnimationTest::Setup(AnimationOrientation orientation) {
    // The first set-up takes the rest position; later ones keep it.
    if (_originalPosition == engine::Vector3{} && _buttonHolder)
        _originalPosition = _buttonHolder->transform().position();
    // Read by the next PlayAnimatin; a selection already under way keeps its direction.
    _animationOrientation = orientation;
}

void AbilityButtonAnimationTest::PlayAnimatin() {
    switch (_animationOrientation) {
        case AnimationOrientation::Horizontal:
            Spawn(SelectedX());
            break;
        case AnimationOrientation::Vertical:
            Spawn(SelectedY());
            break;
        case AnimationOrientation::Diagonal:
            Spawn(SelectedDiagonal());
            break;
        // This orientation pulses in place: no return to rest comes first and the frame is not
        // shown.
        case AnimationOrientation::GrowingDecreasing:
            Anin();
            break;
    }
}

void AbilityButtonAnimationTest::AnimReturnInitialState() {
    Spawn(AnimReturneNormal());
}

void AbilityButtonAnimationTest::StopAnimation() {
    Spawn(StopAnimationForAttacks());
}

void AbilityButtonAnimationTest::AnimShake() {
    Spawn(Shake());
}

tasks::Task<void> AbilityButtonAnimationTest::SelectedX() {
    // The step starts from the stored rest position, not the current one, so repeated selections
    // do not drift. With rest x 100 and a step of 20 the target is x 80.
    return Selected([](AbilityButtonAnimationTest& self) {
        return MoveAxis(*self._buttonHolder, 0, self._originalPosition.x - self._sideStepY,
                        self._sideStepYDuration);
    });
}

tasks::Task<void> AbilityButtonAnimationTest::SelectedY() {
    return Selected([](AbilityButtonAnimationTest& self) {
        return MoveAxis(*self._buttonHolder, 1, self._originalPosition.y + self._sideStepY,
                        self._sideStepYDuration);
    });
}

tasks::Task<void> AbilityButtonAnimationTest::SelectedDiagonal() {
    return Selected([](AbilityButtonAnimationTest& self) {
        const engine::Vector3 rest = self._originalPosition;
        // Each axis takes the step times half the root of 2, so the diagonal is as long as a
        // straight step: 20 gives about 14.14 left and 14.14 up.
        self._diagonalStepTargetPosition = {rest.x - kHalfSqrt2 * self._sideStepY,
                                            rest.y + kHalfSqrt2 * self._sideStepY, rest.z};
        return tween::Move(*self._buttonHolder, self._diagonalStepTargetPosition,
                           self._sideStepYDuration);
    });
}

tasks::Task<void> AbilityButtonAnimationTest::Selected(
    tween::TweenPtr (*step)(AbilityButtonAnimationTest&)) {
    tasks::Task<std::shared_ptr<AbilityButtonAnimationTest>> returning = ReturnedToRest();
    auto self = co_await returning;
    if (!self)
        co_return;
    if (self->_frameHolder)
        self->_frameHolder->SetActive(true);
    self->Anin();
    tween::TweenPtr stepping = step(*self)->SetEase(tween::Ease::OutBack);
    // The strong reference is dropped before the wait, so this coroutine does not keep the
    // animation alive for the length of the step.
    self.reset();
    co_await Finished(stepping);
}

void AbilityButtonAnimationTest::Anin() {
    if (!_buttonHolder)
        return;
    // The earlier pulse ends at rest, so that the new one swings from 1 again.
    if (_scaleTween) {
        // Killing leaves the scale where it was. Without the reset, a pulse killed at 1.06 would
        // be followed by one swinging between 1.06 and 1.1.
        _scaleTween->Kill();
        _buttonHolder->transform().localScale = engine::Vector3::One();
    }
    // Endless yoyo: _expansion seconds up to the peak and as many back, so 0.5 makes a full swing
    // of one second.
    _scaleTween = tween::Scale(*_buttonHolder, engine::Vector3::One() * _multplier, _expansion)
                      ->SetLoops(-1, tween::LoopType::Yoyo)
                      ->SetEase(tween::Ease::InOutSine);
    _scaleTween->Play();
}

tasks::Task<void> AbilityButtonAnimationTest::AnimReturneNormal() {
    if (_frameHolder)
        _frameHolder->SetActive(false);
    if (!_buttonHolder)
        co_return;
    // Not awaited: the scale eases back beside the move below. With the defaults it takes 0.2 s
    // against 0.25 s for the move, so it is done when the wait ends; a longer _returne would still
    // be running then.
    tween::Scale(*_buttonHolder, engine::Vector3::One(), _returne);
    tasks::Task<void> moving =
        EndPulseAfter(tween::Move(*_buttonHolder, _originalPosition, _sideStepYDuration)
                          ->SetEase(tween::Ease::OutCirc));
    co_await moving;
}

tasks::Task<void> AbilityButtonAnimationTest::StopAnimationForAttacks() {
    if (!_buttonHolder)
        co_return;
    tasks::Task<void> scaling =
        EndPulseAfter(tween::Scale(*_buttonHolder, engine::Vector3::One(), _returne));
    co_await scaling;
}

tasks::Task<void> AbilityButtonAnimationTest::EndPulseAfter(tween::TweenPtr until) {
    // The pulse holds still while the scale eases back, and ends (killed where the scale came
    // back to: completing it would jump to its peak) once `until` has ended.
    tween::TweenPtr pulse = _scaleTween;
    if (pulse)
        pulse->Pause();
    co_await Finished(std::move(until));
    // Anin may have started a new pulse during the wait; it has then killed the old one itself,
    // and the new one must go on.
    if (pulse && pulse == _scaleTween)
        pulse->Kill();
}

tasks::Task<std::shared_ptr<AbilityButtonAnimationTest>>
AbilityButtonAnimationTest::ReturnedToRest() {
    tasks::Task<void> returning = AnimReturneNormal();
    co_await returning;
    if (!_buttonHolder)
        co_return nullptr;
    co_return Self();
}

tasks::Task<void> AbilityButtonAnimationTest::Shake() {
    tasks::Task<std::shared_ptr<AbilityButtonAnimationTest>> returning = ReturnedToRest();
    auto self = co_await returning;
    if (!self)
        co_return;
    // The shake is started but not awaited, so the task ends as the shake begins.
    tween::ShakePosition(*self->_buttonHolder, self->_durationShake, self->_strenghtShake,
                         self->_vibratoShake, 90, false, true);
}

}  // namespace gorvane
