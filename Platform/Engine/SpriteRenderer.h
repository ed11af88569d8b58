#pragma once
// A component that draws one sprite on its object (headless: it only holds what it would draw).
#include <memory>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::engine {

class SpriteRenderer : public Component {
public:
    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }

private:
    std::shared_ptr<Sprite> _sprite;
    Color _color{1, 1, 1, 1};
};

}  // namespace gorvane::engine
