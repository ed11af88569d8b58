#pragma once
// The selection animation of an ability button: steps the button aside (or only pulses it),
// shows a selection frame and pulses the button's scale while selected, and returns to rest
// when deselected. Every operation is a sequence of tweens that the caller starts without
// waiting for it.
#include <cstdint>
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Tasks/Task.h"
#include "Platform/Tween/Tween.h"

namespace gorvane {

enum class AnimationOrientation : std::int32_t {
    Horizontal = 0,
    Vertical = 1,
    Diagonal = 2,
    GrowingDecreasing = 3,
};

class IAbilityButtonAnimation {
public:
    virtual ~IAbilityButtonAnimation() = default;
    virtual void Setup(AnimationOrientation orientation) = 0;
    virtual void PlayAnimatin() = 0;
    virtual void AnimReturnInitialState() = 0;
    virtual void StopAnimation() = 0;
};

class AbilityButtonAnimationTest : public engine::Component, public IAbilityButtonAnimation {
public:
    // Editor data.
    std::shared_ptr<engine::GameObject> _buttonHolder;
    std::shared_ptr<engine::GameObject> _frameHolder;
    // Seconds of the scale back to 1.
    float _returne = 0.2f;
    // Seconds of one half of the pulse, and the scale at its peak.
    float _expansion = 0.5f;
    float _multplier = 1.1f;
    // Length (world units) and seconds of the side step and of the way back.
    float _sideStepY = 20;
    float _sideStepYDuration = 0.25f;
    float _strenghtShake = 5;
    float _durationShake = 0.3f;
    int _vibratoShake = 10;

    void Setup(AnimationOrientation orientation) override;
    void PlayAnimatin() override;
    void AnimReturnInitialState() override;
    void StopAnimation() override;
    // Back to rest, then a fading shake of the holder's position (bound in the editor).
    void AnimShake();

    // Whether the pulse runs.
    bool IsPulsing() const { return _scaleTween && _scaleTween->IsPlaying(); }
    engine::Vector3 OriginalPosition() const { return _originalPosition; }
    const tween::TweenPtr& ScaleTween() const { return _scaleTween; }

private:
    std::shared_ptr<AbilityButtonAnimationTest> Self();
    tasks::Task<void> SelectedX();
    tasks::Task<void> SelectedY();
    tasks::Task<void> SelectedDiagonal();
    // Returns to rest, shows the frame, starts the pulse and steps with `step`.
    tasks::Task<void> Selected(tween::TweenPtr (*step)(AbilityButtonAnimationTest&));
    void Anin();
    tasks::Task<void> AnimReturneNormal();
    tasks::Task<void> StopAnimationForAttacks();
    // Back to rest; then this animation, or none when it (or its holder) is gone.
    tasks::Task<std::shared_ptr<AbilityButtonAnimationTest>> ReturnedToRest();
    // Pauses the pulse, waits for `until`, then ends the pulse.
    tasks::Task<void> EndPulseAfter(tween::TweenPtr until);
    tasks::Task<void> Shake();

    engine::Vector3 _originalPosition{};
    engine::Vector3 _diagonalStepTargetPosition{};
    tween::TweenPtr _scaleTween;
    AnimationOrientation _animationOrientation = AnimationOrientation::Horizontal;
};

}  // namespace gorvane
