/*
 * Runs one pooled effect object from its launch to its return. PlayEffect stores the round,
 * mirrors and places the object, and only then activates it; OnEnable resets the timer and starts
 * the particles. Update then counts fixed steps up to _destroyTime and hands the object back
 * through ReleaseObjectPool. A flight also rewrites _destroyTime and reports its arrival through
 * OnComplete, and its target must be set with SetTargetTrajectory before PlayEffect.
 */
#include "Gameplay/VFX/VfxBehaviorController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Log/Log.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

VfxBehaviorController::VfxBehaviorController() {
    EnableUpdate();
    // Each triple holds an exclusive lower bound, an inclusive upper bound and the replacement
    // angle, in degrees. The ranges do not overlap, so their order does not affect the result.
    // Angles up to 30, and those above 80 up to 100, lie in none of them and stay as they are.
    _angleMappings = {{100.0f, 110.0f, 145.0f},
                      {110.0f, 130.0f, 130.0f},
                      {130.0f, std::numeric_limits<float>::max(), 120.0f},
                      {30.0f, 45.0f, 130.0f},
                      {45.0f, 50.0f, 150.0f},
                      {50.0f, 80.0f, 220.0f}};
}

void VfxBehaviorController::Awake() {
    _particleSystem = GetComponent<render2d::ParticleSystem>();
}

const std::shared_ptr<render2d::ParticleSystem>& VfxBehaviorController::ParticleSystem() {
    if (!_particleSystem)
        _particleSystem = GetComponent<render2d::ParticleSystem>();
    return _particleSystem;
}

// Each activation starts afresh: without the Reset, a reused instance would carry over the time
// counted in its previous showing and leave too early.
void VfxBehaviorController::OnEnable() {
    Reset();
    if (ParticleSystem())
        _particleSystem->Play();
}

void VfxBehaviorController::Update(float deltaTime) {
    // Returning to a pool that is gone destroys the object: stay alive to the end of the tick.
    auto keep = shared_from_this();
    // When one frame holds several fixed steps, the object may be released in an early one. It is
    // inactive from then on, so this test stops the remaining steps from releasing it a second
    // time.
    _physics.Advance(deltaTime, [this](float step) {
        if (!gameObject() || !gameObject()->activeInHierarchy())
            return;
        _currentTimer += step;
        // The tolerance absorbs the sum of float steps (35 x 0.02 is a hair under 0.7).
        if (_currentTimer + 1e-5 >= _destroyTime)
            ReleaseObjectPool();
    });
}

void VfxBehaviorController::Init(std::weak_ptr<ICustomObjectPool<VfxBehaviorController>> pool) {
    _pool = std::move(pool);
}

// An object that never received Init has an empty pool pointer and is destroyed here as well.
void VfxBehaviorController::ReleaseObjectPool() {
    auto self = std::static_pointer_cast<VfxBehaviorController>(shared_from_this());
    if (auto pool = _pool.lock()) {
        pool->Release(self);
        return;
    }
    if (auto object = gameObjectPtr(); object && !object->IsDestroyed())
        engine::GameObject::Destroy(object);
}

// The mirrored flag is left alone because the transform keeps its mirroring while the object waits
// in the pool; clearing it here would make UpdateFlip misjudge the object's present state.
void VfxBehaviorController::Reset() {
    _firstInstantiation = true;
    _alreadyExecution = false;
    _currentTimer = 0;
    _physics.Reset();
    if (ParticleSystem())
        _particleSystem->Simulate(0, true, true);
}

// TrajectoryEffect reads these at launch, so a later call does not redirect a running flight. They
// survive Reset, so a reused object keeps its previous target until this is called again.
void VfxBehaviorController::SetTargetTrajectory(VfxOriginType originType, VfxSpawnType spawnType) {
    _targetTrajectoryOriginType = originType;
    _targetTrajectorySpawnType = spawnType;
}

float VfxBehaviorController::PlayEffect(std::shared_ptr<RoundAbility> roundAbility,
                                        VfxCastType castType, VfxSpawnType spawnType,
                                        VfxOriginType originType) {
    if (!roundAbility) {
        log::Error("Error: No round ability to {}", gameObject() ? gameObject()->name() : name());
        return 0;
    }
    _roundAbility = std::move(roundAbility);
    _sourceOriginType = originType;
    const auto& source = _roundAbility->SourceMonster();
    const bool casterIsAlly = source && source->IsAlly;
    UpdateFlip(casterIsAlly);
    switch (castType) {
        case VfxCastType::Trajectory:
            TrajectoryEffect();
            break;
        case VfxCastType::Screen:
            ScreenEffect();
            break;
        case VfxCastType::Spawn:
            if (!SpawnEffect(casterIsAlly, spawnType)) {
                // Not shown: back to the pool (deactivated), so the pool does not lose it.
                ReleaseObjectPool();
                return 0;
            }
            break;
        case VfxCastType::None:
            break;
    }
    // Activation comes last because OnEnable plays the particles at once; position, mirroring and
    // durations must be in place by then.
    gameObject()->SetActive(true);
    if (!_hasMonsterFeedbackTime)
        return 0;
    // The set time counts only if it falls within the object's lifetime, otherwise the whole
    // lifetime is reported. A time of 0.4 with a _destroyTime of 1.2 gives 0.4; a time of 0 on a
    // flight with the default durations gives 0.35 + 0.35 = 0.7.
    if (_monsterFeedbackTime > 0 && _monsterFeedbackTime < _destroyTime)
        return _monsterFeedbackTime;
    return _destroyTime;
}

// Compares the wanted state with the present one, since negating the scale twice would undo it. An
// instance last cast by an enemy and now by an ally is mirrored but should not be, so it is turned
// back once; a second ally cast leaves it alone.
void VfxBehaviorController::UpdateFlip(bool isSourceAllyAttack) {
    const bool mirrored = !isSourceAllyAttack;
    if (!_canFlip || _alreadyFlip == mirrored)
        return;
    engine::Transform& t = transform();
    if (_flipUsingScale)
        t.localScale.x = -t.localScale.x;
    else
        t.Flip180();
    _alreadyFlip = mirrored;
}

void VfxBehaviorController::TrajectoryEffect() {
    if (_alreadyExecution)
        return;
    const auto& source = _roundAbility->SourceMonster();
    const engine::Vector3 start =
        source ? source->GetOriginPosition(_sourceOriginType) : engine::Vector3{};
    // Chosen before anything moves: a target that cannot be chosen leaves the object as it was.
    const engine::Vector3 end =
        _roundAbility->GetOriginPosition(_targetTrajectoryOriginType, _targetTrajectorySpawnType);
    _alreadyExecution = true;
    SetPosition(start);
    // Also sets the lifetime to flight plus extra time. With the defaults the object arrives at
    // 0.35 seconds and is released at about 0.7, leaving the particles time to fade after arrival.
    SetParticleDuration(_trajectoryDuration + _emiterExtraTime);
    SetTrajectoryDurationTime(_trajectoryDuration);
    if (_canRotate)
        AdjustParticleAngle(start, end);
    // The tween callback holds a weak pointer, so a pending flight does not keep the object alive,
    // and an arrival after its destruction is ignored.
    auto weak = std::weak_ptr<VfxBehaviorController>(
        std::static_pointer_cast<VfxBehaviorController>(shared_from_this()));
    tween::Move(*gameObject(), end, _trajectoryDuration)
        ->SetEase(_trajectoryCurve)
        ->OnComplete([weak] {
            if (auto self = weak.lock(); self && !self->IsDestroyed())
                self->CompletedTrajectory();
        });
    if (_canMoveY)
        tween::MoveY(*gameObject(), 1, _trajectoryDuration)->SetEase(_upwardAddition);
}

void VfxBehaviorController::ScreenEffect() {
    SetPosition({0, 0, 0});
}

// Default is treated as Target here, unlike in RoundAbility::GetOriginPosition, where it throws.
// False tells PlayEffect to give the object back instead of activating it.
bool VfxBehaviorController::SpawnEffect(bool isSourceAllyAttack, VfxSpawnType spawnType) {
    switch (spawnType) {
        case VfxSpawnType::Default:
        case VfxSpawnType::Target:
        case VfxSpawnType::Self: {
            const auto& record = spawnType == VfxSpawnType::Self ? _roundAbility->SourceMonster()
                                                                 : _roundAbility->TargetMonster();
            if (!record)
                return false;
            SetPosition(record->GetOriginPosition(_sourceOriginType));
            return true;
        }
        default:
            return SpecificSpawnEffect(isSourceAllyAttack, spawnType);
    }
}

// Puts this object on the first matching monster in filing order and a further pooled one on each
// other match. Being alive does not decide who gets an effect: one living monster among the
// matches is enough for a true result, and dead ones are covered too.
bool VfxBehaviorController::SpecificSpawnEffect(bool isSourceAllyAttack, VfxSpawnType spawnType) {
    const auto& source = _roundAbility->SourceMonster();
    const auto& target = _roundAbility->TargetMonster();
    const SpawnSelection selection = VfxCoreData::GetIndexBySpawnType(
        spawnType, source ? source->IndexSpawn : IndexSpawned::Default,
        target ? target->IndexSpawn : IndexSpawned::Default);
    const bool wantedSide = selection.isAlly ? isSourceAllyAttack : !isSourceAllyAttack;
    bool anyAlive = false;
    bool placed = false;
    if (const auto& all = _roundAbility->AllMonsterInMatch()) {
        for (const auto& [id, record] : *all) {
            if (!record || record->IsAlly != wantedSide ||
                !SlotWithin(record->IndexSpawn, selection.mask))
                continue;
            if (record->MonsterInfo && record->MonsterInfo->IsAlive())
                anyAlive = true;
            if (!placed) {
                SetPosition(record->GetOriginPosition(_sourceOriginType));
                _firstInstantiation = false;
                placed = true;
            } else {
                SpawnMoreEffect(isSourceAllyAttack, *record);
            }
        }
    }
    // For the two central types the result is true even when no match is alive, so PlayEffect
    // still activates this object.
    return anyAlive || spawnType == VfxSpawnType::CentralEnemy ||
           spawnType == VfxSpawnType::CentralAlly;
}

// Extras bypass PlayEffect: they run their own timers and return themselves to the same pool,
// while only the first object reports a feedback time. When the pool is gone, no extras appear.
void VfxBehaviorController::SpawnMoreEffect(bool isSourceAllyAttack, const MonsterAbility& record) {
    auto pool = _pool.lock();
    if (!pool)
        return;
    auto extra = pool->Get();
    if (!extra || !extra->gameObject())
        return;
    extra->_roundAbility = _roundAbility;
    extra->gameObject()->SetActive(true);
    extra->SetPosition(record.GetOriginPosition(_sourceOriginType));
    extra->UpdateFlip(isSourceAllyAttack);
}

void VfxBehaviorController::SetPosition(engine::Vector3 position) {
    transform().SetPosition(position);
}

// The lifetime is set even without a particle system, so the timer in Update and the time
// PlayEffect returns both follow the new duration.
void VfxBehaviorController::SetParticleDuration(float duration) {
    if (ParticleSystem()) {
        _particleSystem->main.duration = duration;
        _particleSystem->main.startLifetimeMultiplier = duration;
    }
    _destroyTime = duration;
}

void VfxBehaviorController::SetTrajectoryDurationTime(float duration) {
    if (!_trajectoryParticleSystem)
        return;
    _trajectoryParticleSystem->main.duration = duration;
    _trajectoryParticleSystem->main.startLifetime = duration;
}

float VfxBehaviorController::AngleBetween(engine::Vector3 from, engine::Vector3 to) {
    const double sqFrom =
        double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z;
    const double sqTo = double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z;
    const double length = std::sqrt(sqFrom * sqTo);
    // A position at the world origin has no direction, and dividing by its length would not give a
    // usable number, so the angle is 0.
    if (length < 1e-15)
        return 0;
    const double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN, hence the clamp. For
    // (1, 0, 0) and (-1, 1, 0) it is -0.7071, which gives 135 degrees, and MapAngle turns that
    // into 120.
    return static_cast<float>(std::acos(std::clamp(dot / length, -1.0, 1.0))) * 57.29578f;
}

// Upper bounds belong to their range: 45 falls in 30 to 45 and gives 130, while 46 gives 150.
float VfxBehaviorController::MapAngle(float angle) const {
    for (const auto& [from, to, mapped] : _angleMappings)
        if (from < angle && angle <= to)
            return mapped;
    return angle;
}

void VfxBehaviorController::AdjustParticleAngle(engine::Vector3 start, engine::Vector3 end) {
    if (!_trajectoryParticleSystem)
        return;
    // The table works in degrees but the start rotation takes radians, so a mapped 120 becomes
    // about 2.094.
    _trajectoryParticleSystem->main.startRotation =
        MapAngle(AngleBetween(start, end)) * 0.017453292f;
}

void VfxBehaviorController::CompletedTrajectory() {
    OnComplete.Invoke();
}

}  // namespace gorvane
