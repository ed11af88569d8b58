#pragma once
// The scene camera is the 2D layer's camera.
#include "Platform/Render2D/Camera.h"

namespace gorvane {
using Camera = render2d::Camera;
}  // namespace gorvane
