#pragma once
// The snapping carousel: a scroller that holds a position measured in items
// (0 = the first item centred), dragged or scrolled to an item with an ease
// and snapping to the nearest item when let go; and the scrolling list that
// lays out pooled cells from a template along that position.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Log/Log.h"
#include "Platform/UI/Event.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane::ui {

// An easing of 0..1 time to 0..1 progress (the tweening layer's easings
// convert to this).
using EaseFunction = float (*)(float);
float EaseOutCubic(float t);

enum class ScrollDirection { Horizontal = 0, Vertical = 1 };

class Scroller : public engine::Component,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    Scroller() { EnableUpdate(); }

    // The position changed (each frame of a scroll, each drag step).
    Event<float> onValueChanged;
    // The item the scroller is heading for changed.
    Event<int> onSelectionChanged;

    float position() const { return _position; }
    int totalCount() const { return _totalCount; }
    void SetTotalCount(int count) { _totalCount = count < 0 ? 0 : count; }
    int selectedIndex() const { return _selectedIndex; }

    ScrollDirection scrollDirection = ScrollDirection::Horizontal;
    // Canvas units of pointer movement per item (the viewport's size along
    // the scroll direction when 0).
    float cellSize = 0;
    float scrollSensitivity = 1;
    bool draggable = true;
    // Wraps around the ends instead of stopping at them.
    bool loop = false;
    bool snapEnabled = true;
    float snapDuration = 0.3f;
    EaseFunction snapEase = nullptr;  // out-cubic when unset

    // Scrolls to `position` over `duration` seconds (game time) and selects
    // the item there at once.
    void ScrollTo(float position, float duration, EaseFunction ease = nullptr,
                  std::function<void()> onComplete = {});
    void ScrollTo(int index, float duration, EaseFunction ease = nullptr, std::function<void()> onComplete = {}) {
        ScrollTo(static_cast<float>(index), duration, ease, std::move(onComplete));
    }
    // Moves to the item at once.
    void JumpTo(int index);
    void SetPosition(float position);
    bool isScrolling() const { return _animating; }
    bool isDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Update(float deltaTime) override;

private:
    int DestinationIndex(float position) const;
    void UpdateSelection(int index);
    float CircularPosition(float position) const;

    float _position = 0;
    int _totalCount = 0;
    int _selectedIndex = -1;
    bool _dragging = false;
    bool _animating = false;
    float _from = 0;
    float _to = 0;
    float _elapsed = 0;
    float _duration = 0;
    EaseFunction _ease = nullptr;
    std::function<void()> _onComplete;
};

struct NoContext {};

template <class TItem, class TContext>
class ScrollList;

// One pooled cell of a scrolling list.
template <class TItem, class TContext = NoContext>
class ListCell : public engine::Component {
public:
    int Index() const { return _index; }
    bool IsVisible() const { return gameObject() && gameObject()->activeSelf(); }
    virtual void SetVisible(bool visible) { gameObject()->SetActive(visible); }
    // The list shows `item` in this cell.
    virtual void UpdateContent(const TItem& item) = 0;
    // The cell's place in the list's window, 0..1 (0.5 = the middle).
    virtual void UpdatePosition(float position) = 0;

protected:
    TContext& Context() const { return *_context; }

private:
    friend class ScrollList<TItem, TContext>;
    int _index = -1;
    std::shared_ptr<TContext> _context;
};

// A list that shows its items in cells copied from a template and placed
// along a window 0..1 by the list's position (in items).
template <class TItem, class TContext = NoContext>
class ScrollList : public engine::Component {
public:
    using Cell = ListCell<TItem, TContext>;

    // Spacing of cells in window units and the window place of position 0.
    float cellInterval = 0.2f;
    float scrollOffset = 0.5f;
    bool loop = false;
    engine::Prefab cellTemplate;
    std::shared_ptr<engine::GameObject> cellContainer;  // this object when unset
    std::shared_ptr<TContext> context = std::make_shared<TContext>();

    const std::vector<TItem>& ItemsSource() const { return _items; }
    float currentPosition() const { return _currentPosition; }
    const std::vector<std::shared_ptr<Cell>>& cells() const { return _pool; }

    void UpdateContents(std::vector<TItem> items) {
        EnsureInitialized();
        _items = std::move(items);
        Relayout(true);
    }
    void Refresh() { Relayout(true); }
    void UpdatePosition(float position) {
        EnsureInitialized();
        _currentPosition = position;
        Relayout(false);
    }

protected:
    // Runs once before the first layout (wire the scroller here).
    virtual void Initialize() {}

private:
    void EnsureInitialized() {
        if (_initialized) return;
        _initialized = true;
        Initialize();
    }
    static int Circular(int i, int size) { return size < 1 ? 0 : (i < 0 ? size - 1 + (i + 1) % size : i % size); }
    void Relayout(bool force) {
        if (IsDestroyed() || cellInterval <= 0) return;
        const float p = _currentPosition - scrollOffset / cellInterval;
        const int firstIndex = static_cast<int>(std::ceil(p));
        const float firstPosition = (std::ceil(p) - p) * cellInterval;
        if (firstPosition + static_cast<float>(_pool.size()) * cellInterval < 1) Grow(firstPosition);
        const int count = static_cast<int>(_items.size());
        for (std::size_t k = 0; k < _pool.size(); ++k) {
            int index = firstIndex + static_cast<int>(k);
            const float position = firstPosition + static_cast<float>(k) * cellInterval;
            auto& cell = _pool[static_cast<std::size_t>(Circular(index, static_cast<int>(_pool.size())))];
            if (!cell || cell->IsDestroyed()) continue;
            if (loop) index = Circular(index, count);
            if (index < 0 || index >= count || position > 1) {
                cell->SetVisible(false);
                continue;
            }
            if (force || cell->_index != index || !cell->IsVisible()) {
                cell->_index = index;
                cell->SetVisible(true);
                cell->UpdateContent(_items[static_cast<std::size_t>(index)]);
            }
            cell->UpdatePosition(position);
        }
    }
    void Grow(float firstPosition) {
        if (!cellTemplate.IsValid()) {
            log::Error("Scroll list '{}' has no cell template", gameObject() ? gameObject()->name() : "");
            return;
        }
        const int wanted = static_cast<int>(std::ceil((1 - firstPosition) / cellInterval));
        engine::GameObject* parent = cellContainer ? cellContainer.get() : gameObject();
        while (static_cast<int>(_pool.size()) < wanted) {
            auto object = engine::Instantiate(cellTemplate, parent);
            auto cell = object->GetComponent<Cell>();
            if (!cell) {
                log::Error("The cell template '{}' has no list cell component", cellTemplate.name);
                engine::GameObject::Destroy(object);
                return;
            }
            cell->_context = context;
            cell->SetVisible(false);
            _pool.push_back(std::move(cell));
        }
    }

    bool _initialized = false;
    std::vector<TItem> _items;
    std::vector<std::shared_ptr<Cell>> _pool;
    float _currentPosition = 0;
};

}  // namespace gorvane::ui
