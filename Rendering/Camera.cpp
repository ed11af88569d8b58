/*
 * Projects world positions orthographically to pixels of the target texture, or of the screen when
 * there is none.
 */
#include "Rendering/Camera.h"

#include "Platform/Engine/Engine.h"

namespace gorvane {

int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    return engine::CurrentEngine().screen().width;
}

int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    return engine::CurrentEngine().screen().height;
}

engine::Vector3 Camera::WorldToScreenPoint(engine::Vector3 position) const {
    const engine::Vector3 eye = gameObject() ? transform().position() : engine::Vector3{};
    const float width = static_cast<float>(pixelWidth());
    const float height = static_cast<float>(pixelHeight());
    // A tiny positive size keeps the divisions below from dividing by zero.
    const float halfHeight = orthographicSize > 0 ? orthographicSize : 1e-6f;
    const float halfWidth = halfHeight * (height > 0 ? width / height : 1.0f);
    // With size 5 on 1000 by 500 pixels, halfWidth is 10, so a point 5 right of the eye lands at x
    // = 750.
    return {(position.x - eye.x) / (2 * halfWidth) * width + width / 2,
            (position.y - eye.y) / (2 * halfHeight) * height + height / 2, position.z - eye.z};
}

}  // namespace gorvane
