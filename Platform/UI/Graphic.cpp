/*
 * Works out image sizes and fill angles from the sprite and the fill settings.
 */
#include "Platform/UI/Graphic.h"

namespace gorvane::ui {

float Image::SpriteAspect() const {
    if (!_sprite)
        return 1;
    const engine::Rect r = _sprite->rect();
    // A sprite of zero height counts as square, which avoids dividing by zero.
    return r.height > 0 ? r.width / r.height : 1;
}

void Image::SetNativeSize() {
    if (!_sprite || !gameObject())
        return;
    transform().SetSizeDelta({_sprite->rect().width, _sprite->rect().height});
}

float Image::FilledDegrees() const {
    switch (_fillMethod) {
        case FillMethod::Radial90:
            // A fill amount of 0.5 gives 45 degrees here.
            return 90 * _fillAmount;
        case FillMethod::Radial180:
            return 180 * _fillAmount;
        case FillMethod::Radial360:
            return 360 * _fillAmount;
        default:
            return 0;
    }
}

}  // namespace gorvane::ui
