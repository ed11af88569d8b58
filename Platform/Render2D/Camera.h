#pragma once
// The camera of a headless client: an orthographic projection of the world onto the screen, or
// onto its target texture when it has one. An enabled camera with a target texture draws every
// frame: it clears the texture and rasterises the sprite renderers it sees, back to front
// (sorting layer, then sorting order, then hierarchy order): each is a rectangle of its
// sprite's size, filled with the sprite's own pixels when its texture has any (else white),
// tinted by the renderer's colour and its material's "_Color", blended over what lies below.
// A "MonsterColor" material colours by its "_Texture2D" gradient (the row's mean for a sprite
// without pixels, else the gradient at the pixel's brightness). Objects turned half a turn
// about the vertical axis draw mirrored.
#include <memory>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Render2D/RenderTexture.h"

namespace gorvane::render2d {

class Camera : public engine::Component {
public:
    Camera() { EnableUpdate(); }

    // Half the height of the view in world units.
    float orthographicSize = 5;
    bool orthographic = true;
    engine::Color backgroundColor = engine::Color::Clear();
    // Where the camera draws; the screen when none.
    std::shared_ptr<RenderTexture> targetTexture;

    // Pixel size of what the camera draws into.
    int pixelWidth() const;
    int pixelHeight() const;
    // The screen point (pixels from the bottom left; z = distance along the
    // view) of a world position.
    engine::Vector3 WorldToScreenPoint(engine::Vector3 position) const;

    // Draws into the target texture now (nothing without one). Gives the number of sprite
    // renderers drawn.
    int Render();

protected:
    void Update(float) override {
        if (targetTexture)
            Render();
    }
};

}  // namespace gorvane::render2d
