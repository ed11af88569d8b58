/*
 * Routes a camera's picture into a UI image through one shared texture. Awake makes sure the
 * camera exists and Setup then looks it up, so Setup belongs after Awake.
 */
#include "Rendering/CameraDeaphRendering.h"

namespace gorvane {

void CameraDeaphRendering::Awake() {
    if (!GetComponent<render2d::Camera>())
        gameObject()->AddComponent<render2d::Camera>();
}

void CameraDeaphRendering::Setup() {
    _currentCamera = GetComponent<render2d::Camera>();
    auto make = [](render2d::GraphicsFormat format) {
        auto texture = std::make_shared<render2d::RenderTexture>(
            Width, Height, Depth, render2d::RenderTextureFormat::ARGB32);
        texture->depthStencilFormat = format;
        return texture;
    };
    _texture = make(static_cast<render2d::GraphicsFormat>(D32));
    // When the first depth format can't be created, a fresh texture with the second one takes its
    // place.
    if (!_texture->Create()) {
        _texture = make(static_cast<render2d::GraphicsFormat>(D24));
        _texture->Create();
    }
    if (_currentCamera)
        _currentCamera->targetTexture = _texture;
    if (_rawImageRender)
        _rawImageRender->SetTexture(_texture);
}

}  // namespace gorvane
