#pragma once
// The monster's own photo camera: it renders the monster into a texture of its own for cards,
// portraits and loading screens.
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/Camera.h"
#include "Platform/Render2D/RenderTexture.h"
#include "Platform/Tasks/Task.h"

namespace gorvane {

class MonsterCanvasRenderer : public engine::Component {
public:
    static constexpr int Depth = 24;
    // Editor-set.
    int _defaultWidth = 1024;
    int _defaultHeight = 512;
    std::shared_ptr<render2d::Camera> _cam;

    std::shared_ptr<render2d::RenderTexture> FetchRenderTexture();
    // Switches the camera on for one frame and gives the texture it drew into.
    tasks::Task<std::shared_ptr<render2d::RenderTexture>> SingleRenderTextureAsync();
    void CreateRenderTexture(int width, int height, int depth);
    void ChangeSizeCam(float size);

    const std::shared_ptr<render2d::RenderTexture>& renderTexture() const { return _renderTexture; }

protected:
    void Awake() override { CreateRenderTexture(_defaultWidth, _defaultHeight, Depth); }

private:
    std::shared_ptr<render2d::RenderTexture> _renderTexture;
};

}  // namespace gorvane
