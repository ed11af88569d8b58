#pragma once
// Puts a loaded sprite into its sprite renderer (bound to an event that delivers the sprite).
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Render2D/SpriteRenderer.h"

namespace gorvane {

class ResourceLoader : public engine::Component {
public:
    // Editor data.
    std::shared_ptr<render2d::SpriteRenderer> _spriteRenderer;

    void InjectAssetIntoSpriteRenderer(std::shared_ptr<engine::Sprite> sprite) {
        if (_spriteRenderer)
            _spriteRenderer->SetSprite(std::move(sprite));
    }
};

}  // namespace gorvane
