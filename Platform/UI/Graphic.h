#pragma once
// Drawn elements: the graphic base (colour, state tint, pointer target), the
// sprite image with its fill modes, and the raw texture image.
#include <memory>

#include "Platform/Engine/Assets.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::ui {

class Graphic : public engine::Component {
public:
    engine::Color color() const { return _color; }
    void SetColor(engine::Color color) { _color = color; }
    // The tint a selectable's state puts over the colour (white when none).
    engine::Color tint() const { return _tint; }
    void SetTint(engine::Color tint) { _tint = tint; }
    // The colour as drawn: colour times tint.
    engine::Color displayColor() const {
        return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a};
    }
    // Whether the pointer can hit this graphic.
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

private:
    engine::Color _color = engine::Color::White();
    engine::Color _tint = engine::Color::White();
    bool _raycastTarget = true;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// Fill origins: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1;
// radial: Bottom 0, Right 1, Top 2, Left 3 (corners for Radial90).
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
public:
    const std::shared_ptr<engine::Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite) { _sprite = std::move(sprite); }
    ImageType type() const { return _type; }
    void SetType(ImageType type) { _type = type; }
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin) { _fillOrigin = origin; }
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    // 0..1, clamped.
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount) { _fillAmount = engine::Clamp01(amount); }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool preserve) { _preserveAspect = preserve; }

    // The sprite's pixel width over its height (1 without a sprite).
    float SpriteAspect() const;
    // Resizes the rect to the sprite's pixel size.
    void SetNativeSize();
    // The drawn part of a filled radial image in degrees (fill × the
    // method's sweep: 90, 180 or 360); 0 for other fill methods.
    float FilledDegrees() const;

private:
    std::shared_ptr<engine::Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1;
    bool _preserveAspect = false;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<engine::Texture2D>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<engine::Texture2D> texture) { _texture = std::move(texture); }
    // The part of the texture shown, in 0..1 texture coordinates.
    engine::Rect uvRect() const { return _uvRect; }
    void SetUvRect(engine::Rect rect) { _uvRect = rect; }

private:
    std::shared_ptr<engine::Texture2D> _texture;
    engine::Rect _uvRect{0, 0, 1, 1};
};

}  // namespace gorvane::ui
