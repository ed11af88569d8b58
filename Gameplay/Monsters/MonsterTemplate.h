#pragma once
// The monster object template: a root with the monster's components, one sprite part per body
// layer (known to the look by its lower-cased layer name), two bones, a shadow and a photo
// camera. Registered with the content system under "MonsterTemplate".
#include <memory>

#include "Gameplay/Monsters/SpawnPoints.h"
#include "Platform/Engine/GameObject.h"

namespace gorvane::content {
class ContentSystem;
}

namespace gorvane {

inline constexpr const char* kMonsterTemplateKey = "MonsterTemplate";
inline constexpr const char* kMonsterAnimatorKey = "MonsterAnimator";

// Fills `root` with the monster template.
void BuildMonsterTemplate(engine::GameObject& root);
engine::Prefab MonsterTemplatePrefab();
// Spawn settings naming this template, with unit scales.
std::shared_ptr<MonsterSpawnSystemSettings> DefaultMonsterSpawnSettings();
// Registers the template and the decoders the monster content needs.
void RegisterMonsterContent(content::ContentSystem& content);

}  // namespace gorvane
