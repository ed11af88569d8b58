#pragma once
// The effect description of an ability: its attack animation and its effect steps. Each step
// names an effect template (none: the step only plays a sound), when it starts after the effect
// moment, how it is placed, its sound, and the steps that follow when a flying effect arrives.
// Also the spawn-type table that turns a spawn type into a side and a set of battle slots.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioData.h"
#include "Backend/Types/AnimActionType.h"
#include "Gameplay/VFX/VfxTypes.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane {

struct VfxCoreInfo;

// The follow-up steps of a flight.
struct VfxSequentialCoreInfo {
    std::vector<VfxCoreInfo> Value;
};

// One effect step (a value record).
struct VfxCoreInfo {
    std::string _name;
    // The effect object's template (it carries a VfxBehaviorController); none: sound only.
    std::shared_ptr<const engine::Prefab> effect;
    // Seconds from the effect moment to placing the object.
    float startExecutionTime = 0;
    VfxCastType castType = VfxCastType::None;
    // Which monsters a Spawn step uses.
    VfxSpawnType spawnType = VfxSpawnType::Default;
    // The point where the object is placed or starts.
    VfxOriginType castOriginType = VfxOriginType::DefaultOrMonsterFeet;
    std::shared_ptr<gorvane::AudioData> _audioData;
    // Seconds from placing to the sound (from the effect moment for a sound-only step).
    float _delayTimeToAudio = 0;
    // Where a Trajectory step flies to, and to which monster.
    VfxOriginType targetOriginType = VfxOriginType::DefaultOrMonsterFeet;
    VfxSpawnType targetSpawnType = VfxSpawnType::Default;
    VfxSequentialCoreInfo completedTrajectoryVfxs;

    const std::shared_ptr<gorvane::AudioData>& AudioData() const { return _audioData; }
    float DelayTimeToAudio() const { return _delayTimeToAudio; }
};

// The side and the slots a spawn type selects; `isAlly` is the caster's side.
struct SpawnSelection {
    bool isAlly = false;
    IndexSpawned mask = IndexSpawned::Default;
    friend bool operator==(const SpawnSelection&, const SpawnSelection&) = default;
};

class VfxCoreData : public engine::DataAsset {
public:
    AnimActionType _animationType = AnimActionType::BasicAttack;
    // None when the description has no step list.
    std::optional<std::vector<VfxCoreInfo>> _vfxCoreInfos;

    AnimActionType AnimationType() const { return _animationType; }
    const std::optional<std::vector<VfxCoreInfo>>& VfxCoreInfo() const { return _vfxCoreInfos; }

    // S and T are the caster's and the target's slot flags. A mask of Default means the caster
    // on the caster's side and the target otherwise. Throws VfxConfigurationError for Default
    // and for values outside the table.
    static SpawnSelection GetIndexBySpawnType(VfxSpawnType spawnType,
                                              IndexSpawned sourceIndexSpawned,
                                              IndexSpawned targetIndexSpawned);
    static bool GetSpawnAlly(VfxSpawnType spawnType);
    // Middle 0, Bottom 1, Top 2, anything else -1.
    static int GetIntByIndexSpawned(IndexSpawned indexSpawned);
};

}  // namespace gorvane
