#pragma once
// Axis-aligned bounds, sprite bounds, and the mesh holder whose bounds a component measures.
#include <memory>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::render2d {

struct Bounds {
    engine::Vector3 center;
    engine::Vector3 extents;
    engine::Vector3 size() const { return extents * 2.0f; }
    engine::Vector3 min() const { return center - extents; }
    engine::Vector3 max() const { return center + extents; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The local bounds of a sprite in world units: its pixel rect over its pixels per unit,
// placed around its pivot.
inline Bounds SpriteBounds(const engine::Sprite& sprite) {
    const float ppu = sprite.pixelsPerUnit() > 0 ? sprite.pixelsPerUnit() : 100.0f;
    const float w = sprite.rect().width / ppu;
    const float h = sprite.rect().height / ppu;
    const engine::Vector2 pivot = sprite.pivot();
    return {{(0.5f - pivot.x) * w, (0.5f - pivot.y) * h, 0}, {w / 2, h / 2, 0}};
}

class Mesh : public engine::Object {
public:
    explicit Mesh(Bounds bounds = {}) : bounds(bounds) {}
    Bounds bounds;
};

class MeshFilter : public engine::Component {
public:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace gorvane::render2d
