#pragma once
// A component that draws one sprite on its object: sprite, tint, sorting layer and order, and
// a material (shared until the renderer's own instance is asked for).
#include <memory>
#include <string>

#include "Platform/Content/ContentAssets.h"
#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::render2d {

class SpriteRenderer : public engine::Component {
public:
    const std::shared_ptr<engine::Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite) { _sprite = std::move(sprite); }
    engine::Color color() const { return _color; }
    void SetColor(engine::Color color) { _color = color; }

    const std::string& sortingLayerName() const { return _sortingLayerName; }
    void SetSortingLayerName(std::string name) { _sortingLayerName = std::move(name); }
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Mirrors the drawn sprite.
    bool flipX = false;
    bool flipY = false;

    // The material as assigned (possibly shared with other renderers).
    const std::shared_ptr<content::Material>& sharedMaterial() const { return _sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<content::Material> material) {
        _sharedMaterial = std::move(material);
        _ownsMaterial = false;
    }
    // The renderer's own material: a copy of the shared one made on first use (a plain
    // "Sprites/Default" material when it has none). Changing it changes only this renderer.
    const std::shared_ptr<content::Material>& material();
    bool HasOwnMaterial() const { return _ownsMaterial; }

private:
    std::shared_ptr<engine::Sprite> _sprite;
    engine::Color _color{1, 1, 1, 1};
    std::string _sortingLayerName = "Default";
    int _sortingOrder = 0;
    std::shared_ptr<content::Material> _sharedMaterial;
    bool _ownsMaterial = false;
};

}  // namespace gorvane::render2d
