#pragma once
// The selection animation of an ability button: steps the button aside (or
// only pulses it), shows a selection frame while selected and returns to rest
// when deselected. Positions are set at once; the pulse is kept as a flag.
#include <cstdint>
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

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
    float _multplier = 1.1f;
    float _sideStepY = 20;

    void Setup(AnimationOrientation orientation) override;
    void PlayAnimatin() override;
    void AnimReturnInitialState() override;
    void StopAnimation() override;

    bool IsPulsing() const { return _pulsing; }
    engine::Vector3 OriginalPosition() const { return _originalPosition; }

private:
    void Anin();
    void AnimReturneNormal();
    void Step(engine::Vector3 target);

    engine::Vector3 _originalPosition{};
    bool _restKnown = false;
    bool _pulsing = false;
    AnimationOrientation _animationOrientation = AnimationOrientation::Horizontal;
};

}  // namespace gorvane
