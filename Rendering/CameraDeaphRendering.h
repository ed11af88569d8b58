#pragma once
// Makes the camera of its object draw into an off-screen texture with a depth and stencil
// buffer and shows that texture in a raw image (the monster card views).
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/UI/Graphic.h"

namespace gorvane {

class CameraDeaphRendering : public engine::Component {
public:
    static constexpr int Width = 512;
    static constexpr int Height = 512;
    static constexpr int Depth = 4;
    static constexpr int D32 = 94;
    static constexpr int D24 = 92;

    // Editor-set.
    std::shared_ptr<ui::RawImage> _rawImageRender;

    // Makes a new texture (32-bit float depth with stencil, else 24-bit depth with stencil) and
    // makes it the camera's target and the image's texture.
    void Setup();

    const std::shared_ptr<render2d::RenderTexture>& texture() const { return _texture; }

protected:
    // The camera it needs.
    void Awake() override;

private:
    std::shared_ptr<render2d::Camera> _currentCamera;
    std::shared_ptr<render2d::RenderTexture> _texture;
};

}  // namespace gorvane
