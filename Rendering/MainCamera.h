#pragma once
// Marks the scene camera that renders the game; screens attach their canvas
// to it.
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Rendering/Camera.h"

namespace gorvane {

class MainCamera : public engine::Component {
public:
    // Editor-set: the camera that renders the game.
    std::shared_ptr<Camera> _camera;

    // The cached instance while it is alive; otherwise the first active one
    // in the loaded scenes, which is then cached (by the world); none when there is none.
    static std::shared_ptr<MainCamera> Instance();

    // Makes `_camera` the canvas's render (world) camera.
    void SetupCanvas(const std::shared_ptr<ui::Canvas>& canvas) const;
    engine::Vector3 WorldToScreenPoint(engine::Vector3 position) const;

protected:
    // A main camera needs a camera on its object.
    void Awake() override;
};

}  // namespace gorvane
