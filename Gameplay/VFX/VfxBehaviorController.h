#pragma once
// The behaviour of one pooled effect object: placed by cast type (flying from the caster to a
// target point, spawned on monsters, or on the screen), mirrored for casts from the other side,
// timed by fixed physics steps and returned to its pool when its time is up. The object needs a
// particle system of its own; the flight trail may have another. Main thread only.
#include <memory>
#include <tuple>
#include <vector>

#include "Gameplay/VFX/ObjectPools.h"
#include "Gameplay/VFX/RoundAbility.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/ParticleSystem.h"
#include "Platform/Services/Action.h"
#include "Platform/Tasks/FixedStep.h"
#include "Platform/Tween/Ease.h"

namespace gorvane {

class VfxBehaviorController : public engine::Component,
                              public IReturnToPool<VfxBehaviorController> {
public:
    VfxBehaviorController();

    // Editor-set.
    float _destroyTime = 3;
    bool _hasMonsterFeedbackTime = false;
    float _monsterFeedbackTime = 3;
    bool _canFlip = true;
    bool _flipUsingScale = false;
    bool _isScreen = false;
    bool _isTrajectoryEffect = false;
    tween::AnimationCurve _trajectoryCurve = tween::AnimationCurve::EaseInOut(0, 0, 1, 1);
    bool _canMoveY = false;
    tween::AnimationCurve _upwardAddition = tween::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float _trajectoryDuration = 0.35f;
    float _emiterExtraTime = 0.35f;
    bool _canRotate = false;
    std::shared_ptr<render2d::ParticleSystem> _trajectoryParticleSystem;

    float DestroyTime() const { return _destroyTime; }
    bool FlipUsingScale() const { return _flipUsingScale; }
    bool IsScreen() const { return _isScreen; }
    bool IsTrajectoryEffect() const { return _isTrajectoryEffect; }
    const tween::AnimationCurve& TrajectoryCurve() const { return _trajectoryCurve; }
    const tween::AnimationCurve& UpwardAddition() const { return _upwardAddition; }
    float TrajectoryDuration() const { return _trajectoryDuration; }

    // Called when a flight arrives.
    services::Action<> OnComplete;

    // Places, mirrors and activates the object; returns the feedback time (0: none). Throws
    // VfxConfigurationError when the flight's target cannot be chosen (the object stays
    // inactive).
    float PlayEffect(std::shared_ptr<RoundAbility> roundAbility, VfxCastType castType,
                     VfxSpawnType spawnType, VfxOriginType originType);
    void SetTargetTrajectory(VfxOriginType originType, VfxSpawnType spawnType);

    void Init(std::weak_ptr<ICustomObjectPool<VfxBehaviorController>> pool) override;
    // Back to the pool (deactivated), or destroyed when the pool is gone.
    void ReleaseObjectPool() override;
    void Reset() override;

    // The trail angle table: the first triple with from < angle <= to maps it.
    float MapAngle(float angle) const;
    // The angle between two positions seen from the world origin, degrees.
    static float AngleBetween(engine::Vector3 from, engine::Vector3 to);

    bool IsFlipped() const { return _alreadyFlip; }
    double CurrentTimer() const { return _currentTimer; }
    bool FirstInstantiation() const { return _firstInstantiation; }
    // Its own particle system (taken on first need: a template saved inactive wakes late).
    const std::shared_ptr<render2d::ParticleSystem>& ParticleSystem();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update(float deltaTime) override;

private:
    void UpdateFlip(bool isSourceAllyAttack);
    void TrajectoryEffect();
    void ScreenEffect();
    bool SpawnEffect(bool isSourceAllyAttack, VfxSpawnType spawnType);
    bool SpecificSpawnEffect(bool isSourceAllyAttack, VfxSpawnType spawnType);
    void SpawnMoreEffect(bool isSourceAllyAttack, const MonsterAbility& record);
    void SetPosition(engine::Vector3 position);
    void SetParticleDuration(float duration);
    void SetTrajectoryDurationTime(float duration);
    void AdjustParticleAngle(engine::Vector3 start, engine::Vector3 end);
    void CompletedTrajectory();

    std::vector<std::tuple<float, float, float>> _angleMappings;
    bool _firstInstantiation = true;
    bool _alreadyExecution = false;
    VfxOriginType _targetTrajectoryOriginType = VfxOriginType::DefaultOrMonsterFeet;
    VfxSpawnType _targetTrajectorySpawnType = VfxSpawnType::Default;
    double _currentTimer = 0;
    tasks::FixedStepClock _physics;
    std::weak_ptr<ICustomObjectPool<VfxBehaviorController>> _pool;
    std::shared_ptr<render2d::ParticleSystem> _particleSystem;
    std::shared_ptr<RoundAbility> _roundAbility;
    bool _alreadyFlip = false;
    VfxOriginType _sourceOriginType = VfxOriginType::DefaultOrMonsterFeet;
};

}  // namespace gorvane
