#pragma once
// Takes animation requests, queues them and plays them one after the other as the current
// animation completes a cycle, falls back to idle, restores the skeleton's rest pose before
// each request, and raises PlayVfxEvent at the effect moment of an attack clip.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend/Types/AnimActionType.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/Animator.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

namespace services {
class EventBus;
}
class MonsterAnimationController;

enum class CharacterState { SpecialAnimation = 0, Idle = 1, IdleBattle = 2, RandomIdle = 3 };

class MonsterAnimationStateMachine : public engine::Component,
                                     public render2d::IAnimationEventReceiver {
public:
    static constexpr const char* BoneNameContains = "B_";
    static constexpr float OneCycleAnimationTime = 1.0f;

    MonsterAnimationStateMachine() { EnableUpdate(); }

    // Editor-set.
    std::shared_ptr<MonsterAnimationController> _controller;

    // Started at the end of every dressing, not awaited.
    tasks::Task<void> Setup(std::string id, bool isInBattle);
    void RequestChangeAnimation(AnimActionType animationToPlay, bool isInBattle);
    void ResetBones();
    // One serving pass of the queue (every frame).
    void UpdateStateMachine();
    void ChangeAnimation(AnimActionType anim);
    void SaveBones();
    // Raises PlayVfxEvent (called by clip events).
    void StartVfx();
    void HandleSpecialAnimationState(float normalizedTime);
    void HandleIdleStates(float normalizedTime);

    bool OnAnimationEvent(std::string_view function) override;

    std::string monsterId;
    bool _isInBattle = false;

    CharacterState currentState() const { return _currentState; }
    AnimActionType currentAnimation() const { return _currentAnimation; }
    bool isAlive() const { return _isAlive; }
    bool entranceAnimationPlayed() const { return _entranceAnimation; }
    const std::deque<AnimActionType>& pendingAnimations() const { return _listOfNextAnimations; }
    std::size_t boneCount() const { return _bones.size(); }

protected:
    void Update(float) override { UpdateStateMachine(); }

private:
    static bool IsIdle(AnimActionType action);

    std::shared_ptr<render2d::Animator> _animator;
    CharacterState _currentState = CharacterState::Idle;
    CharacterState _nextState = CharacterState::Idle;
    AnimActionType _currentAnimation = AnimActionType::Idle;
    services::EventBus* _eventService = nullptr;
    bool _entranceAnimation = false;
    bool _isAlive = true;
    std::deque<AnimActionType> _listOfNextAnimations;
    std::vector<std::weak_ptr<engine::GameObject>> _bones;
    std::vector<engine::Vector3> _bonePositions;
    std::vector<engine::Vector3> _boneRotations;
};

}  // namespace gorvane
