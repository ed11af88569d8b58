/*
 * Gives the photo camera a texture to draw into and hands that texture out, either with the camera
 * left running or after one forced render.
 */
#include "Gameplay/Monsters/MonsterCanvasRenderer.h"

#include "Platform/Tasks/Awaitables.h"

namespace gorvane {

void MonsterCanvasRenderer::CreateRenderTexture(int width, int height, int depth) {
    _renderTexture = std::make_shared<render2d::RenderTexture>(
        width, height, depth, render2d::RenderTextureFormat::ARGB32);
    _renderTexture->SetName("MonsterPhoto");
    _renderTexture->antiAliasing = 4;
    _renderTexture->Create();
    // Calling this again points the camera at the new texture; holders of the old one keep a
    // picture that it no longer updates.
    if (_cam)
        _cam->targetTexture = _renderTexture;
}

std::shared_ptr<render2d::RenderTexture> MonsterCanvasRenderer::FetchRenderTexture() {
    // The camera stays on after this call, so the texture keeps following the monster, unlike in
    // the single-picture method.
    if (_cam)
        _cam->SetEnabled(true);
    return _renderTexture;
}

tasks::Task<std::shared_ptr<render2d::RenderTexture>>
MonsterCanvasRenderer::SingleRenderTextureAsync() {
    // The local copy keeps the pointer valid across the wait, but the camera may still be
    // destroyed meanwhile, hence the test after it.
    std::shared_ptr<render2d::Camera> cam = _cam;
    if (!cam)
        throw std::logic_error("The monster has no photo camera");
    cam->SetEnabled(true);
    co_await tasks::NextFrame();
    // The picture is of the monster as it stands once the frame has come.
    if (!cam->IsDestroyed()) {
        cam->Render();
        cam->SetEnabled(false);
    }
    co_return _renderTexture;
}

void MonsterCanvasRenderer::ChangeSizeCam(float size) {
    if (_cam)
        _cam->orthographicSize = size;
}

}  // namespace gorvane
