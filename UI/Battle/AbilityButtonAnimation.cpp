#include "UI/Battle/AbilityButtonAnimation.h"

namespace gorvane {

namespace {
constexpr float kHalfSqrt2 = 0.70710677f;
}

void AbilityButtonAnimationTest::Setup(AnimationOrientation orientation) {
    if (!_restKnown && _buttonHolder) {
        _originalPosition = _buttonHolder->transform().position();
        _restKnown = true;
    }
    _animationOrientation = orientation;
}

void AbilityButtonAnimationTest::PlayAnimatin() {
    engine::Vector3 target = _originalPosition;
    switch (_animationOrientation) {
        case AnimationOrientation::Horizontal:
            target.x -= _sideStepY;
            break;
        case AnimationOrientation::Vertical:
            target.y += _sideStepY;
            break;
        case AnimationOrientation::Diagonal:
            target.x -= kHalfSqrt2 * _sideStepY;
            target.y += kHalfSqrt2 * _sideStepY;
            break;
        case AnimationOrientation::GrowingDecreasing:
            Anin();
            return;
    }
    AnimReturneNormal();
    if (_frameHolder)
        _frameHolder->SetActive(true);
    Anin();
    Step(target);
}

void AbilityButtonAnimationTest::AnimReturnInitialState() {
    AnimReturneNormal();
}

void AbilityButtonAnimationTest::StopAnimation() {
    if (_buttonHolder)
        _buttonHolder->transform().localScale = engine::Vector3::One();
    _pulsing = false;
}

void AbilityButtonAnimationTest::Anin() {
    _pulsing = true;
    if (_buttonHolder)
        _buttonHolder->transform().localScale = engine::Vector3::One() * _multplier;
}

void AbilityButtonAnimationTest::AnimReturneNormal() {
    if (_frameHolder)
        _frameHolder->SetActive(false);
    if (_buttonHolder)
        _buttonHolder->transform().localScale = engine::Vector3::One();
    if (_restKnown)
        Step(_originalPosition);
    _pulsing = false;
}

void AbilityButtonAnimationTest::Step(engine::Vector3 target) {
    if (_buttonHolder)
        _buttonHolder->transform().SetPosition(target);
}

}  // namespace gorvane
