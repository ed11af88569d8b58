#pragma once
// The effect content: the decoders of the effect descriptions ("VfxCoreData") and of the status
// effects' presentation assets ("EffectData"), and the effect object templates the
// descriptions name.
//
//   VfxCoreData  {"_animationType": 104,
//                 "_vfxCoreInfos": [{"_name": "Bolt", "effect": "VFX_Projectile",
//                   "startExecutionTime": 0, "castType": "Trajectory", "spawnType": "Default",
//                   "castOriginType": "MonsterFrontBodyCenter", "_audioData": "SFX_Fire",
//                   "_delayTimeToAudio": 0, "targetOriginType": "MonsterBodyCenter",
//                   "targetSpawnType": "Target",
//                   "completedTrajectoryVfxs": {"Value": [ ...steps... ]}}]}
//                Enums by name or number; "effect" names a template registered here (an unknown
//                name is logged and leaves the step sound-only); "_audioData" names an
//                AudioData asset. Without "_vfxCoreInfos" the description has no step list.
//   EffectData   {"_iconReference": "Effects/IC_Burn.png"}
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Gameplay/Abilities/EffectData.h"
#include "Gameplay/VFX/VfxCoreData.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::content {
class ContentSystem;
}

namespace gorvane {

// How a sample effect template is made.
struct VfxTemplateSettings {
    std::string name;
    float destroyTime = 3;
    bool hasMonsterFeedbackTime = false;
    float monsterFeedbackTime = 3;
    bool canFlip = true;
    bool flipUsingScale = false;
    // A flying effect with a trail particle system.
    bool trajectory = false;
    bool canRotate = false;
    bool canMoveY = false;
    bool isScreen = false;
    // Shakes the camera when shown.
    bool cameraShake = false;
};

// Adds the camera-shake callback to a template's object (the rendering layer provides it).
using CameraShakeDecorator = std::function<void(engine::GameObject&)>;

// The sample templates.
const std::vector<VfxTemplateSettings>& SampleVfxTemplates();
// A template built from its settings: the object carries a particle system, a
// VfxBehaviorController and, for a trajectory, a child "Trail" with its own particle system.
engine::Prefab MakeVfxTemplate(VfxTemplateSettings settings, CameraShakeDecorator cameraShake = {});

// The item-use effect (a particle effect saved inactive), a content template.
inline constexpr std::string_view ItemUseEffectKey = "VFX_ItemUse";
engine::Prefab ItemUseEffectTemplate();

// Files a template under its name for the descriptions (replaces one of the same name); the
// templates are the running world's.
void RegisterVfxTemplate(engine::Prefab prefab);
// The template filed under `name`, or none.
std::shared_ptr<const engine::Prefab> FindVfxTemplate(std::string_view name);

// Registers the two decoders and files the sample templates (also as content templates).
void RegisterVfxContent(content::ContentSystem& content, CameraShakeDecorator cameraShake = {});

// The decoders themselves (they throw on a malformed document).
std::shared_ptr<VfxCoreData> DecodeVfxCoreData(std::string name, std::string_view bytes);
std::shared_ptr<EffectData> DecodeEffectData(std::string name, std::string_view bytes);

}  // namespace gorvane
