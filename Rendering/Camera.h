#pragma once
// The engine-side camera of a headless client: an orthographic projection of
// the world onto the screen (or onto its target texture when it has one).
#include <memory>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane {

class Camera : public engine::Component {
public:
    // Half the height of the view in world units.
    float orthographicSize = 5;
    // Where the camera draws; the screen when none.
    std::shared_ptr<engine::Texture2D> targetTexture;

    // Pixel size of what the camera draws into.
    int pixelWidth() const;
    int pixelHeight() const;
    // The screen point (pixels from the bottom left; z = distance along the
    // view) of a world position.
    engine::Vector3 WorldToScreenPoint(engine::Vector3 position) const;
};

}  // namespace gorvane
