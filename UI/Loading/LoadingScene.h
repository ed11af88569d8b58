#pragma once
// The loading overlay's scene: one root object with the overlay's canvas and
// its five styles.
#include "Platform/Engine/Scene.h"

namespace gorvane {

void BuildLoadingScene(engine::Scene& scene);

}  // namespace gorvane
