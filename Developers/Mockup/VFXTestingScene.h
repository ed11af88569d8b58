#pragma once
// The effect test bench's scene "VFXTesting": the bench, its ability picker with the buttons
// that choose who attacks, and two mock-up monsters facing each other.
//
//   VFXTesting/UiMockup/Abilities     the ability dropdown (its caption shows the selection)
//   VFXTesting/UiMockup/Skill         play the selected ability
//   VFXTesting/UiMockup/Previous      select the ability before it and play it
//   VFXTesting/UiMockup/Next          select the ability after it and play it
//   VFXTesting/UiMockup/AllyAttacks   the ally attacks the enemy
//   VFXTesting/UiMockup/EnemyAttacks  the enemy attacks the ally
#include "Platform/Engine/Scene.h"

namespace gorvane::mockup {

inline constexpr const char* kVFXTestingScene = "VFXTesting";
inline constexpr const char* kMockupAllyId = "mockup-ally";
inline constexpr const char* kMockupEnemyId = "mockup-enemy";

void BuildVFXTestingScene(engine::Scene& scene);

}  // namespace gorvane::mockup
