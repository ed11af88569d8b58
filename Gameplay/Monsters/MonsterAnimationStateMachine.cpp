/*
 * Decides which animation the monster shows, frame by frame. `Setup` records the bones, waits for
 * the animation table and starts the idle; after that `RequestChangeAnimation` adds to a queue and
 * `UpdateStateMachine` takes from it. `ChangeAnimation` is the one place that hands an action to
 * the controller for playing. Nothing leaves the queue until the controller reports `isSetted`, so
 * early requests wait there.
 */
#include "Gameplay/Monsters/MonsterAnimationStateMachine.h"

#include "Backend/Events/MatchEvents.h"
#include "Gameplay/Monsters/MonsterAnimationController.h"
#include "Platform/Services/EventBus.h"

namespace gorvane {

// Idles are the fallback, so `RequestChangeAnimation` refuses to queue them and `ChangeAnimation`
// treats them apart from special actions.
bool MonsterAnimationStateMachine::IsIdle(AnimActionType action) {
    return action == AnimActionType::Idle || action == AnimActionType::IdleLong ||
           action == AnimActionType::RandomIdle;
}

tasks::Task<void> MonsterAnimationStateMachine::Setup(std::string id, bool isInBattle) {
    _eventService = services::EventBus::Current();
    if (!_eventService)
        co_return;
    // Must be stored before the controller's `Setup` below, which reads the id back from this
    // object and does nothing when it is empty.
    monsterId = std::move(id);
    _isInBattle = isInBattle;
    _animator = GetComponent<render2d::Animator>();
    // Taken before the idle is started below, so the stored pose is not one that this idle has
    // moved.
    SaveBones();
    std::shared_ptr<MonsterAnimationController> controller = _controller;
    if (controller) {
        tasks::Task<void> fetch = controller->Setup();
        co_await fetch;
    }
    _currentState = _nextState = CharacterState::Idle;
    ChangeAnimation(AnimActionType::Idle);
    // The entrance plays at the first setup in battle only; the flag keeps a later dressing from
    // repeating it.
    if (!_entranceAnimation && _isInBattle) {
        ChangeAnimation(AnimActionType::StartBattle);
        _entranceAnimation = true;
    }
}

void MonsterAnimationStateMachine::SaveBones() {
    _bones.clear();
    _bonePositions.clear();
    _boneRotations.clear();
    engine::GameObject* root = gameObject();
    if (!root)
        return;
    // Self, then the active descendants depth-first in child order.
    std::vector<engine::GameObject*> stack{root};
    while (!stack.empty()) {
        engine::GameObject* object = stack.back();
        stack.pop_back();
        // Matches the text anywhere in the name and respects case, so "B_Arm" and "LeftB_Arm" both
        // count as bones.
        if (object->name().find(BoneNameContains) != std::string::npos) {
            _bones.push_back(object->ptr());
            _bonePositions.push_back(object->transform().localPosition);
            _boneRotations.push_back(object->transform().localEulerAngles);
        }
        const auto& children = object->children();
        // Children are pushed last to first so that the first child is popped first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->activeInHierarchy())
                stack.push_back(it->get());
    }
}

void MonsterAnimationStateMachine::ResetBones() {
    // The three lists share one index. A bone destroyed since saving is skipped without shifting
    // the others.
    for (std::size_t i = 0; i < _bones.size(); ++i)
        if (auto bone = _bones[i].lock()) {
            bone->transform().localPosition = _bonePositions[i];
            bone->transform().localEulerAngles = _boneRotations[i];
        }
}

void MonsterAnimationStateMachine::RequestChangeAnimation(AnimActionType animationToPlay,
                                                          bool isInBattle) {
    _isInBattle = isInBattle;
    // Runs before the idle test, so even a refused idle request restores the pose.
    ResetBones();
    if (IsIdle(animationToPlay))
        return;
    // Once false, `UpdateStateMachine` stops refilling the queue with idles, so the death
    // animation is not replaced by one.
    if (animationToPlay == AnimActionType::MonsterDie)
        _isAlive = false;
    _listOfNextAnimations.push_back(animationToPlay);
}

void MonsterAnimationStateMachine::UpdateStateMachine() {
    if (!_controller || !_controller->isSetted)
        return;
    const float t = _animator ? _animator->GetCurrentAnimatorStateInfo(0).normalizedTime : 0.0f;
    for (std::size_t i = 0; i < _listOfNextAnimations.size(); ++i) {
        // `normalizedTime` counts cycles, so 1.2 is past the first one and 0.4 is still inside it.
        // At 0.4 an attack holds the queue back, whereas a plain `Idle` gives way at once. Without
        // an animator the time stays 0 and only `Idle` gives way.
        if (t > OneCycleAnimationTime || _currentAnimation == AnimActionType::Idle) {
            const AnimActionType next = _listOfNextAnimations.front();
            _listOfNextAnimations.pop_front();
            ChangeAnimation(next);
        }
    }
    if (_listOfNextAnimations.empty() && _isAlive)
        _listOfNextAnimations.push_back(AnimActionType::Idle);
}

void MonsterAnimationStateMachine::ChangeAnimation(AnimActionType anim) {
    if (!IsIdle(anim)) {
        _currentState = _nextState = CharacterState::SpecialAnimation;
        _currentAnimation = anim;
        if (_controller)
            _controller->ChangeLayersAnimation(anim, _animator);
        return;
    }
    _currentAnimation = anim;
    _currentState = _nextState;
    if (_currentState != CharacterState::RandomIdle && _controller)
        _controller->ChangeLayersAnimation(anim, _animator);
}

void MonsterAnimationStateMachine::StartVfx() {
    if (_eventService)
        _eventService->Invoke(PlayVfxEvent{});
}

void MonsterAnimationStateMachine::HandleSpecialAnimationState(float normalizedTime) {
    if (normalizedTime > OneCycleAnimationTime && _isAlive)
        ChangeAnimation(_isInBattle ? AnimActionType::IdleLong : AnimActionType::Idle);
}

void MonsterAnimationStateMachine::HandleIdleStates(float normalizedTime) {
    // A time of exactly 1.0 passes here, whereas `HandleSpecialAnimationState` waits for more than
    // 1.0.
    if (normalizedTime < OneCycleAnimationTime || !_isAlive)
        return;
    if (_nextState != CharacterState::SpecialAnimation)
        ChangeAnimation(_isInBattle ? AnimActionType::IdleLong : AnimActionType::Idle);
    else
        ChangeAnimation(_currentAnimation);
}

// The result tells the caller whether the event was handled; names are compared exactly, including
// case.
bool MonsterAnimationStateMachine::OnAnimationEvent(std::string_view function) {
    if (function == "StartVfx") {
        StartVfx();
        return true;
    }
    return false;
}

}  // namespace gorvane
