/*
 * Keeps a number within two bounds and stretches a rect to show it. Setters, bound changes and
 * drags all end in Set, which clamps, stores, redraws and only then notifies, so a listener sees
 * the new value with its fill already updated. Dragging works on the 0..1 fraction.
 */
#include "Platform/UI/Slider.h"

#include <algorithm>
#include <cmath>

namespace gorvane::ui {

float Slider::ClampValue(float value) const {
    // std::clamp is undefined when its low bound exceeds the high one, so reversed bounds are
    // sorted first.
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    float v = std::clamp(value, lo, hi);
    if (_wholeNumbers)
        v = std::round(v);
    // Rounding can leave the range: with bounds 0 to 2.6, 2.6 rounds to 3 and comes back as 2.6.
    return std::clamp(v, lo, hi);
}

void Slider::Set(float value, bool notify) {
    const float v = ClampValue(value);
    // An unchanged value stops here, so a listener that sets the same value again causes no
    // endless recursion.
    if (v == _value)
        return;
    _value = v;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
    if (_minValue == _maxValue)
        return 0;
    return engine::Clamp01((_value - _minValue) / (_maxValue - _minValue));
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(engine::Lerp(_minValue, _maxValue, engine::Clamp01(normalized)));
}

void Slider::SetMinValue(float min) {
    _minValue = min;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
    _maxValue = max;
    Set(_value, true);
    // Set skips the redraw when the value stays put, yet the fraction still moves: 5 of 0..10
    // fills 0.5, and 5 of 0..20 fills 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
    UpdateVisuals();
}

void Slider::SetFillRect(std::shared_ptr<engine::GameObject> fill) {
    _fillRect = std::move(fill);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    if (!_fillRect || _fillRect->IsDestroyed())
        return;
    auto& t = _fillRect->transform();
    const float n = normalizedValue();
    switch (_direction) {
        case SliderDirection::LeftToRight:
            t.SetAnchors({0, 0}, {n, 1});
            break;
        case SliderDirection::RightToLeft:
            t.SetAnchors({1 - n, 0}, {1, 1});
            break;
        case SliderDirection::BottomToTop:
            t.SetAnchors({0, 0}, {1, n});
            break;
        case SliderDirection::TopToBottom:
            t.SetAnchors({0, 1 - n}, {1, 1});
            break;
    }
}

void Slider::OnDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !IsInteractable() || data.button != PointerButton::Left)
        return;
    const auto size = transform().sizeDelta();
    float step = 0;
    switch (_direction) {
        case SliderDirection::LeftToRight:
            step = size.x > 0 ? data.delta.x / size.x : 0;
            break;
        case SliderDirection::RightToLeft:
            step = size.x > 0 ? -data.delta.x / size.x : 0;
            break;
        case SliderDirection::BottomToTop:
            step = size.y > 0 ? data.delta.y / size.y : 0;
            break;
        case SliderDirection::TopToBottom:
            step = size.y > 0 ? -data.delta.y / size.y : 0;
            break;
    }
    // A step is the pointer movement as a fraction of the size: 20 across a width of 200 adds 0.1.
    SetNormalizedValue(normalizedValue() + step);
}

}  // namespace gorvane::ui
