#pragma once
// A value between a minimum and a maximum, optionally whole numbers, with
// the fill rect it stretches.
#include <memory>

#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    Event<float> onValueChanged;

    float value() const { return _value; }
    // Clamps (and rounds for whole numbers), then runs the listeners when the
    // value changed.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    // 0..1 between the minimum and the maximum.
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    // Changing a bound re-clamps the value (notifying when it moves).
    void SetMinValue(float min);
    void SetMaxValue(float max);
    bool wholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    SliderDirection direction() const { return _direction; }
    void SetDirection(SliderDirection direction) { _direction = direction; }
    // The rect whose anchors stretch with the value.
    const std::shared_ptr<engine::GameObject>& fillRect() const { return _fillRect; }
    void SetFillRect(std::shared_ptr<engine::GameObject> fill);

    // Dragging moves the value by the pointer's movement along the slider's
    // width (or height), in its own size.
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    void OnDrag(PointerEventData& data) override;

private:
    void Set(float value, bool notify);
    float ClampValue(float value) const;
    void UpdateVisuals();
    float _minValue = 0;
    float _maxValue = 1;
    bool _wholeNumbers = false;
    float _value = 0;
    SliderDirection _direction = SliderDirection::LeftToRight;
    std::shared_ptr<engine::GameObject> _fillRect;
};

}  // namespace gorvane::ui
