/*
 * Moves a content object inside a viewport according to a stored normalized position. Setters,
 * jumps to either end and drags go through Set, which clamps the position, places the content and,
 * if asked, notifies; PlaceContent turns the fraction into an anchored offset. Drag steps count
 * only between a left-button begin and its end.
 */
#include "Platform/UI/ScrollRect.h"

#include <algorithm>

namespace gorvane::ui {

void ScrollRect::SetContent(std::shared_ptr<engine::GameObject> content) {
    _content = std::move(content);
    PlaceContent();
}

engine::Vector2 ScrollRect::contentSize() const {
    return _content && !_content->IsDestroyed() ? _content->transform().sizeDelta()
                                                : engine::Vector2{};
}

engine::Vector2 ScrollRect::viewportSize() const {
    const engine::GameObject* view = viewport();
    return view ? view->transform().sizeDelta() : engine::Vector2{};
}

engine::Vector2 ScrollRect::scrollableSize() const {
    const auto c = contentSize();
    const auto v = viewportSize();
    return {std::max(0.0f, c.x - v.x), std::max(0.0f, c.y - v.y)};
}

void ScrollRect::Set(engine::Vector2 position, bool notify) {
    position = {engine::Clamp01(position.x), engine::Clamp01(position.y)};
    // An unchanged position sends no event, so dragging on against an end stays silent.
    if (position == _position)
        return;
    _position = position;
    PlaceContent();
    if (notify)
        onValueChanged.Invoke(_position);
}

void ScrollRect::PlaceContent() {
    if (!_content || _content->IsDestroyed())
        return;
    // With content 500 high in a viewport of 200 the range is 300: vertical position 1 gives
    // offset 0, 0.25 gives 225 and 0 gives 300.
    const auto range = scrollableSize();
    // The content hangs from the viewport's top-left corner.
    _content->transform().anchoredPosition = {-_position.x * range.x, (1 - _position.y) * range.y};
}

void ScrollRect::Refresh() {
    PlaceContent();
}

void ScrollRect::ScrollToEnd() {
    if (_vertical)
        SetVerticalNormalizedPosition(0);
    else
        SetHorizontalNormalizedPosition(1);
}

void ScrollRect::ScrollToStart() {
    if (_vertical)
        SetVerticalNormalizedPosition(1);
    else
        SetHorizontalNormalizedPosition(0);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    _dragging = false;
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled())
        return;
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!_dragging || data.button != PointerButton::Left || !isActiveAndEnabled())
        return;
    // Dividing by the range makes the content follow the pointer: with a range of 300 and
    // sensitivity 1, a drag of 30 up lowers the position by 0.1, which moves the content up by 30.
    // An axis without range is skipped, which avoids a division by zero.
    const auto range = scrollableSize();
    engine::Vector2 next = _position;
    // Dragging up (positive y) reveals what is below: the position falls.
    if (_horizontal && range.x > 0)
        next.x -= data.delta.x * scrollSensitivity / range.x;
    if (_vertical && range.y > 0)
        next.y -= data.delta.y * scrollSensitivity / range.y;
    Set(next, true);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left)
        return;
    _dragging = false;
}

}  // namespace gorvane::ui
