/*
 * Keeps a scroll position measured in items and moves it by animation, by jump or by drag. Each
 * move passes through SetPosition, which limits and announces it, while the selected index is
 * announced separately and as soon as the destination is known. Dragging cancels a running
 * animation, and letting go either starts a snap or just selects the nearest item.
 */
#include "Platform/UI/Carousel.h"

#include <algorithm>

namespace gorvane::ui {

float EaseOutCubic(float t) {
    // Fast at first, slow at the end: t = 0.5 gives 1 - 0.125 = 0.875.
    const float u = 1 - t;
    return 1 - u * u * u;
}

float Scroller::CircularPosition(float position) const {
    if (!loop || _totalCount < 1)
        return position;
    const float n = static_cast<float>(_totalCount);
    float p = std::fmod(position, n);
    // fmod keeps the sign of its input, so with 5 items -1 stays -1 and is lifted to 4.
    return p < 0 ? p + n : p;
}

int Scroller::DestinationIndex(float position) const {
    if (_totalCount <= 0)
        return 0;
    const int rounded = static_cast<int>(std::lround(position));
    if (loop) {
        const int n = _totalCount;
        // The second modulo handles negatives: with 5 items, -1 becomes 4. Without looping, 7 is
        // clamped to 4.
        return ((rounded % n) + n) % n;
    }
    return std::clamp(rounded, 0, _totalCount - 1);
}

void Scroller::UpdateSelection(int index) {
    if (index == _selectedIndex)
        return;
    _selectedIndex = index;
    onSelectionChanged.Invoke(index);
}

void Scroller::SetPosition(float position) {
    if (!loop && _totalCount > 0)
        position = std::clamp(position, 0.0f, static_cast<float>(_totalCount - 1));
    // When looping, the stored position stays unwrapped so that animation and dragging run on
    // smoothly past the ends; only listeners get the wrapped value.
    _position = position;
    onValueChanged.Invoke(CircularPosition(_position));
}

void Scroller::ScrollTo(float position, float duration, EaseFunction ease,
                        std::function<void()> onComplete) {
    if (duration <= 0) {
        _animating = false;
        UpdateSelection(DestinationIndex(position));
        SetPosition(position);
        if (onComplete)
            onComplete();
        return;
    }
    _animating = true;
    // A new scroll starts from wherever the last one had got to and replaces its completion
    // callback.
    _from = _position;
    _to = position;
    _elapsed = 0;
    _duration = duration;
    _ease = ease ? ease : &EaseOutCubic;
    _onComplete = std::move(onComplete);
    UpdateSelection(DestinationIndex(position));
}

void Scroller::JumpTo(int index) {
    // Looping accepts any index, as it wraps.
    if (_totalCount > 0 && !loop && (index < 0 || index >= _totalCount)) {
        log::Warning("Scroller '{}': index {} is out of range 0..{}",
                     gameObject() ? gameObject()->name() : "", index, _totalCount - 1);
        return;
    }
    _animating = false;
    UpdateSelection(DestinationIndex(static_cast<float>(index)));
    SetPosition(static_cast<float>(index));
}

void Scroller::Update(float deltaTime) {
    if (!_animating || _dragging)
        return;
    _elapsed += deltaTime;
    const float t = _duration > 0 ? std::min(1.0f, _elapsed / _duration) : 1.0f;
    SetPosition(_from + (_to - _from) * _ease(t));
    if (t >= 1) {
        _animating = false;
        // The callback is moved out and the member cleared before the call, so a callback that
        // starts another scroll keeps the new one's callback.
        auto done = std::move(_onComplete);
        _onComplete = nullptr;
        if (done)
            done();
    }
}

void Scroller::OnInitializePotentialDrag(PointerEventData&) {}

void Scroller::OnBeginDrag(PointerEventData& data) {
    if (!draggable || data.button != PointerButton::Left || !isActiveAndEnabled())
        return;
    _dragging = true;
    _animating = false;
}

void Scroller::OnDrag(PointerEventData& data) {
    if (!_dragging || !draggable)
        return;
    float size = cellSize;
    if (size <= 0) {
        const auto view = transform().sizeDelta();
        size = scrollDirection == ScrollDirection::Horizontal ? view.x : view.y;
    }
    // Without a positive size there is nothing to divide by, so the step is ignored.
    if (size <= 0)
        return;
    // Dragging left advances: a delta.x of -50 with a cell size of 100 and sensitivity 1 adds 0.5
    // items.
    const float moved =
        scrollDirection == ScrollDirection::Horizontal ? -data.delta.x : data.delta.y;
    SetPosition(_position + moved * scrollSensitivity / size);
}

void Scroller::OnEndDrag(PointerEventData& data) {
    if (!_dragging)
        return;
    _dragging = false;
    if (snapEnabled && _totalCount > 0) {
        // ScrollTo also updates the selection: released at 2.6, the list selects item 3 and glides
        // there.
        ScrollTo(std::round(_position), snapDuration, snapEase);
    } else {
        UpdateSelection(DestinationIndex(_position));
    }
}

}  // namespace gorvane::ui
