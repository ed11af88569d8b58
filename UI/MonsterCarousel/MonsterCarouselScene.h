#pragma once
// The monster carousel's scene: root "CarouselScreen" with the toggle "ToggleButton", the
// height references "LimitMin" and "LimitMax", and the container "Container" holding the list
// "List", whose cells are "Monster_<roster position>" with the monster's "Name" and "Genesis".
#include "Platform/Engine/Scene.h"

namespace gorvane {

inline constexpr const char* kMonsterCarouselScene = "MonsterCarousel";

void BuildMonsterCarouselScene(engine::Scene& scene);

}  // namespace gorvane
