/*
 * Turns raw pointer events into taps, valid drags, swaps and scrolls. A press starts a timer that
 * Update advances; if the pointer stays put long enough the slot enters a valid drag, shows the
 * drag image and announces itself through OnBeginValidDrag. Moving earlier cancels the timer, and
 * OnBeginDrag decides whether the scroll view takes the gesture. A drop reads IsDraggingValid from
 * the source slot, so it has to arrive before that slot's OnEndDrag clears the flag. The manager
 * follows these events to know which slot is being dragged, and hands one drag image to all the
 * slots it creates.
 */
#pragma once
// A reusable grid of cells the player taps, lifts by holding still and drops on each other:
// BaseSlot<TType, TContent> is one cell (TType the concrete slot class deriving from it), and
// BaseSlotManager<TSlot, TSlotContent> creates the cells from a template, re-raises their events
// and keeps taps quiet while a valid drag is under way. A gesture that starts in a blocked
// direction is handed to the scroll view the cell sits in.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/PointerEvents.h"
#include "Platform/UI/ScrollRect.h"

namespace gorvane {

template <class TType, class TContent>
class BaseSlot : public engine::Component,
                 public ui::IPointerEnterHandler,
                 public ui::IPointerExitHandler,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IBeginDragHandler,
                 public ui::IDragHandler,
                 public ui::IDropHandler,
                 public ui::IEndDragHandler {
public:
    // Seconds the press must last. The test runs once per frame on the accumulated time, so with
    // frames of 0.1 s the drag starts on the third one, at 0.3 s.
    static constexpr float MinHoldToDragTime = 0.25f;

    // The hold timer runs one step per frame.
    BaseSlot() { this->EnableUpdate(); }

    // A slot event carries the slot, or none (a valid drag ended without a drag gesture). The
    // end of this slot's own drag is `OnEndDragged` (OnEndDrag is the toolkit's handler).
    services::Action<TType*> OnClick, OnBeginValidDrag, OnEnterDrag, OnEndDragged;
    // The first slot is the one being dragged and the second is the one it was dropped on. They
    // can be the same slot, since OnDrop does not compare them.
    services::Action<TType*, TType*> OnSwap;
    services::Action<> OnRelease;

    // Editor data.
    bool _isDraggable = true;
    bool _isDroppable = true;
    std::shared_ptr<ui::RawImage> _contentImage;
    bool _isToBlockVerticalStartDrag = true;
    bool _isToBlockHorizontalStartDrag = false;

    // False until the first SetContent call. Until then OnPointerDown and OnPointerUp ignore the
    // slot, so it gives no hold, release or click.
    bool IsClickable = false;
    // IsDragging means the toolkit began a drag gesture that was not passed to scrolling;
    // IsDraggingValid means the hold time was reached. A quick flick sets the first without the
    // second, and a long hold released without moving sets the second without the first.
    bool IsDragging = false;
    bool IsDraggingValid = false;
    bool IsHoldingInPlace = false;
    std::optional<TContent> Content;

    void Initialize(int, std::shared_ptr<ui::RawImage> draggingImage) {
        _draggingImage = std::move(draggingImage);
        OnInitialize();
    }
    // Passing no value empties the slot and disables its picture, but the slot stays clickable, so
    // an empty cell still reports taps.
    void SetContent(std::optional<TContent> value) {
        IsClickable = true;
        Content = std::move(value);
        SetGroupAlpha(1);
        if (_contentImage)
            _contentImage->SetEnabled(Content.has_value());
    }
    void SetActive(bool value) {
        if (gameObject())
            gameObject()->SetActive(value);
    }
    const std::shared_ptr<ui::RawImage>& DraggingImage() const { return _draggingImage; }
    bool ScrollIsActivated() const { return _scrollIsActivated; }

    // Vertical when the vertical movement (of the absolute coordinates) is the larger; equal
    // movement counts as horizontal.
    bool IsToBlockDrag(engine::Vector2 a, engine::Vector2 b) const {
        const float dy = std::fabs(std::fabs(a.y) - std::fabs(b.y));
        const float dx = std::fabs(std::fabs(a.x) - std::fabs(b.x));
        const bool vertical = dy > dx;
        return (vertical && _isToBlockVerticalStartDrag) ||
               (!vertical && _isToBlockHorizontalStartDrag);
    }

    void OnPointerEnter(ui::PointerEventData& data) override {
        if (!_scrollIsActivated)
            OnEnter(data);
    }
    void OnPointerExit(ui::PointerEventData& data) override {
        if (!_scrollIsActivated)
            OnExit(data);
    }
    void OnPointerDown(ui::PointerEventData& data) override {
        if (TouchCount() > 1 || _scrollIsActivated || !IsClickable)
            return;
        IsHoldingInPlace = true;
        // A slot that is not draggable still counts as held and can be clicked, but no timer
        // starts, so it never reaches StartValidDrag.
        if (_isDraggable) {
            _holdPress = data.pressPosition;
            _holding = true;
            _currentHoldToDragTime = 0;
            HoldStep(0);
        }
    }
    void OnPointerUp(ui::PointerEventData& data) override {
        // While the scroll view owns the gesture, letting go raises neither OnRelease nor OnClick.
        if (!IsClickable || _scrollIsActivated)
            return;
        OnRelease.Invoke();
        // Either flag rules out a tap: IsDragging after a flick, IsDraggingValid after a completed
        // hold. The check has to come before the block below, which clears IsDraggingValid and
        // would let a long hold pass as a click.
        if (!IsDragging && !IsDraggingValid)
            OnClick.Invoke(Instance());
        // The hold completed but the pointer never moved into a drag, so the valid drag is closed
        // here. The null event makes the manager forget its dragging slot. When data.dragging is
        // set, the flag is kept for OnDrop and OnEndDrag.
        if (IsDraggingValid && !data.dragging) {
            IsDraggingValid = false;
            ShowDragImage(false);
            SetGroupAlpha(1);
            OnBeginValidDrag.Invoke(nullptr);
        }
        IsHoldingInPlace = false;
        SetGroupAlpha(1);
    }
    void OnBeginDrag(ui::PointerEventData& data) override {
        _scrollIsActivated = false;
        if ((_isToBlockHorizontalStartDrag || _isToBlockVerticalStartDrag) &&
            IsToBlockDrag(data.pressPosition, data.position)) {
            // The scroll view is looked up again for each blocked gesture. Even when none is found
            // _scrollIsActivated is set, so the gesture is swallowed instead of becoming a slot
            // drag.
            _scrollRect = FindScroll();
            _scrollIsActivated = true;
            IsHoldingInPlace = false;
            if (_scrollRect)
                _scrollRect->OnBeginDrag(data);
            return;
        }
        IsDragging = true;
        // Ends the hold: the next HoldStep sees the flag down and stops the timer, so a drag begun
        // before the hold time cannot become valid later.
        IsHoldingInPlace = false;
    }
    void OnDrag(ui::PointerEventData& data) override {
        if (_scrollIsActivated) {
            if (_scrollRect)
                _scrollRect->OnDrag(data);
            return;
        }
        if (IsDraggingValid && _draggingImage && _draggingImage->gameObject()) {
            float scale = 1;
            // The pointer delta is divided by the canvas scale to match the image's own units: at
            // scale 2, a delta of 10 moves the image by 5. Without a canvas the scale stays 1.
            if (auto canvas = FindCanvas())
                scale = canvas->scaleFactor();
            auto& position = _draggingImage->gameObject()->transform().anchoredPosition;
            position = position + data.delta * (1 / scale);
        }
    }
    void OnDrop(ui::PointerEventData& data) override { OnDrop(data, true); }
    void OnEndDrag(ui::PointerEventData& data) override {
        if (_scrollIsActivated) {
            _scrollIsActivated = false;
            if (_scrollRect)
                _scrollRect->OnEndDrag(data);
            return;
        }
        if (IsDraggingValid) {
            ShowDragImage(false);
            SetGroupAlpha(1);
        }
        // Both flags are cleared before OnEndDragged is raised, so listeners see the slot at rest.
        // The event also follows a drag that never became valid.
        IsDragging = false;
        IsDraggingValid = false;
        OnEndDragged.Invoke(Instance());
    }

protected:
    virtual void OnInitialize() = 0;
    virtual TType* GetInstance() = 0;
    virtual void OnDrop(ui::PointerEventData& data, bool) {
        if (!_isDroppable)
            return;
        ShowDragImage(false);
        TType* source = nullptr;
        // The source is found through the dragged object's TType component, so dragging anything
        // else leaves it null and no swap is raised. A source whose hold did not complete is
        // refused too.
        if (data.pointerDrag)
            if (auto slot = data.pointerDrag->template GetComponent<TType>())
                source = slot.get();
        if (source && source->IsDraggingValid)
            OnSwap.Invoke(source, Instance());
    }
    virtual void OnEnter(ui::PointerEventData& data) {
        if (_isDroppable && data.pointerDrag)
            OnEnterDrag.Invoke(Instance());
    }
    virtual void OnExit(ui::PointerEventData&) {}
    // Touches on the screen; the headless pointer is one.
    virtual int TouchCount() const { return 1; }

    void Update(float deltaTime) override {
        if (_holding)
            HoldStep(deltaTime);
    }

private:
    TType* Instance() { return GetInstance(); }
    // Advances the hold by one frame, or cancels it once IsHoldingInPlace has been dropped by a
    // release or a drag. The timer is switched off before StartValidDrag, so one press starts at
    // most one valid drag.
    void HoldStep(float deltaTime) {
        if (!IsHoldingInPlace) {
            _holding = false;
            _currentHoldToDragTime = 0;
            return;
        }
        _currentHoldToDragTime += deltaTime;
        if (_currentHoldToDragTime >= MinHoldToDragTime) {
            _holding = false;
            _currentHoldToDragTime = 0;
            StartValidDrag(_holdPress);
        }
    }
    // Copies the look of this slot's picture onto the drag image and places it at the stored press
    // position, from where OnDrag adds movement. The event comes last, so listeners find the image
    // already set up.
    void StartValidDrag(engine::Vector2 press) {
        IsDraggingValid = true;
        ShowDragImage(true);
        if (_draggingImage && _contentImage) {
            _draggingImage->SetColor(_contentImage->color());
            _draggingImage->SetTexture(_contentImage->texture());
            _draggingImage->SetUvRect(_contentImage->uvRect());
        }
        if (_draggingImage && _draggingImage->gameObject())
            _draggingImage->gameObject()->transform().anchoredPosition = press;
        OnBeginValidDrag.Invoke(Instance());
    }
    void ShowDragImage(bool on) {
        if (_draggingImage && _draggingImage->gameObject())
            _draggingImage->gameObject()->SetActive(on);
    }
    void SetGroupAlpha(float alpha) {
        if (!_canvasGroup)
            _canvasGroup = GetComponent<ui::CanvasGroup>();
        if (_canvasGroup)
            _canvasGroup->SetAlpha(alpha);
    }
    // Walks from the slot's own object up through its parents, stops at the nearest canvas and
    // caches it. A failed search is not remembered and runs again on the next call.
    std::shared_ptr<ui::Canvas> FindCanvas() {
        if (!_canvas)
            for (engine::GameObject* o = gameObject(); o && !_canvas; o = o->parent())
                _canvas = o->GetComponent<ui::Canvas>();
        return _canvas;
    }
    std::shared_ptr<ui::ScrollRect> FindScroll() {
        for (engine::GameObject* o = gameObject(); o; o = o->parent())
            if (auto scroll = o->GetComponent<ui::ScrollRect>())
                return scroll;
        return nullptr;
    }

    bool _scrollIsActivated = false;
    float _currentHoldToDragTime = 0;
    bool _holding = false;
    engine::Vector2 _holdPress{};
    std::shared_ptr<ui::Canvas> _canvas;
    std::shared_ptr<ui::CanvasGroup> _canvasGroup;
    std::shared_ptr<ui::ScrollRect> _scrollRect;
    std::shared_ptr<ui::RawImage> _draggingImage;
};

template <class TSlot, class TSlotContent>
class BaseSlotManager : public engine::Component {
public:
    services::Action<TSlot*> OnSlotClick, OnSlotBeginDrag, OnEnterSlotDrag;
    services::Action<TSlot*, TSlot*> OnSlotSwap;
    services::Action<> OnSlotRelease;

    // Editor data: the template builds one slot object; the slots go under `_pagesContainer`.
    engine::Prefab _slotTemplate;
    std::shared_ptr<engine::GameObject> _pagesContainer;

    const std::vector<std::shared_ptr<TSlot>>& Slots() const { return _slots; }
    TSlot* DraggingSlot() const { return _draggingSlot; }

    // Appends to the existing slots, and numbering restarts at 0 with each call. An object that
    // lacks a TSlot is skipped, so a slot's position in Slots() can be lower than its index.
    void InitializeSlots(int quantity, std::shared_ptr<ui::RawImage> draggingImage) {
        for (int index = 0; index < quantity; ++index) {
            auto object = engine::Instantiate(_slotTemplate, _pagesContainer.get());
            auto slot = object ? object->template GetComponent<TSlot>() : nullptr;
            if (!slot)
                continue;
            InitializeSlot(*slot, index, draggingImage);
            _slots.push_back(std::move(slot));
        }
    }
    virtual void InitializeSlot(TSlot& slot, int index,
                                std::shared_ptr<ui::RawImage> draggingImage) {
        slot.gameObject()->SetName("Slot_" + std::to_string(index + 1));
        // The handlers hold the manager weakly and do nothing once it is gone or destroyed.
        // shared_from_this needs the manager to be owned by a shared_ptr already, so this cannot
        // run from its constructor.
        std::weak_ptr<BaseSlotManager> weak =
            std::static_pointer_cast<BaseSlotManager>(shared_from_this());
        auto with = [weak](auto call) {
            return [weak, call](auto... args) {
                if (auto self = weak.lock(); self && !self->IsDestroyed())
                    call(*self, args...);
            };
        };
        this->Hold(slot.OnClick.Add(with([](BaseSlotManager& m, TSlot* s) {
            if (!m._draggingSlot)
                m.OnSlotClick.Invoke(s);
        })));
        // A null slot ends the drag state without raising OnSlotBeginDrag.
        this->Hold(slot.OnBeginValidDrag.Add(with([](BaseSlotManager& m, TSlot* s) {
            m._draggingSlot = s;
            if (s)
                m.OnSlotBeginDrag.Invoke(s);
        })));
        this->Hold(slot.OnEndDragged.Add(
            with([](BaseSlotManager& m, TSlot*) { m._draggingSlot = nullptr; })));
        this->Hold(slot.OnSwap.Add(
            with([](BaseSlotManager& m, TSlot* a, TSlot* b) { m.OnSlotSwap.Invoke(a, b); })));
        this->Hold(slot.OnRelease.Add(with([](BaseSlotManager& m) { m.OnSlotRelease.Invoke(); })));
        this->Hold(slot.OnEnterDrag.Add(
            with([](BaseSlotManager& m, TSlot* s) { m.OnEnterSlotDrag.Invoke(s); })));
        // Comes after the subscriptions, so events raised from OnInitialize already reach the
        // manager.
        slot.Initialize(index, std::move(draggingImage));
    }
    void DestroySlots() {
        for (const auto& slot : _slots)
            if (slot->gameObject())
                engine::GameObject::Destroy(slot->gameObjectPtr());
        _slots.clear();
    }

private:
    std::vector<std::shared_ptr<TSlot>> _slots;
    TSlot* _draggingSlot = nullptr;
};

}  // namespace gorvane
