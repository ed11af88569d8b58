#pragma once
// A scroll view: a content rect moved inside a viewport by dragging or by
// its normalized position (0..1 per axis; vertical 1 is the top, 0 the
// bottom; horizontal 0 is the left).
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/UI/Event.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane::ui {

class ScrollRect : public engine::Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Event<engine::Vector2> onValueChanged;

    const std::shared_ptr<engine::GameObject>& content() const { return _content; }
    void SetContent(std::shared_ptr<engine::GameObject> content);
    // The visible window (this object when unset).
    engine::GameObject* viewport() const { return _viewport ? _viewport.get() : gameObject(); }
    void SetViewport(std::shared_ptr<engine::GameObject> viewport) { _viewport = std::move(viewport); }
    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool on) { _horizontal = on; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool on) { _vertical = on; }
    float scrollSensitivity = 1;

    // Sizes in canvas units (the rects' size deltas).
    engine::Vector2 contentSize() const;
    engine::Vector2 viewportSize() const;
    // How far the content can move on each axis (0 when it fits).
    engine::Vector2 scrollableSize() const;

    engine::Vector2 normalizedPosition() const { return _position; }
    void SetNormalizedPosition(engine::Vector2 position) { Set(position, true); }
    void SetNormalizedPositionWithoutNotify(engine::Vector2 position) { Set(position, false); }
    float horizontalNormalizedPosition() const { return _position.x; }
    void SetHorizontalNormalizedPosition(float x) { Set({x, _position.y}, true); }
    float verticalNormalizedPosition() const { return _position.y; }
    void SetVerticalNormalizedPosition(float y) { Set({_position.x, y}, true); }
    // The end of the list: the bottom when vertical, else the right edge.
    void ScrollToEnd();
    void ScrollToStart();
    // Re-places the content after its size changed (layout).
    void Refresh();

    bool isDragging() const { return _dragging; }
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

private:
    void Set(engine::Vector2 position, bool notify);
    void PlaceContent();
    std::shared_ptr<engine::GameObject> _content;
    std::shared_ptr<engine::GameObject> _viewport;
    bool _horizontal = false;
    bool _vertical = true;
    bool _dragging = false;
    engine::Vector2 _position{0, 1};
};

}  // namespace gorvane::ui
