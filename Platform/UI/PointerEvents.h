#pragma once
// Pointer events: the handler interfaces a component implements to hear the
// pointer, the event data they receive, and the simulated pointer that sends
// them in the toolkit's order.
//
// Order of one press: (enter) down [initialize-potential-drag] ... moves:
// begin-drag once past the drag threshold, then drag on each move (a press
// handler that is not the drag handler gets its up as the drag begins and no
// click) ... release: up, click (when no drag began and the pointer is still
// over the clicked object), drop (on the object under the pointer), end-drag.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"

namespace gorvane::ui {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
    engine::Vector2 position;
    engine::Vector2 pressPosition;
    engine::Vector2 delta;
    PointerButton button = PointerButton::Left;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool used = false;
    // The object under the pointer now, and the one it was over when pressed.
    std::shared_ptr<engine::GameObject> pointerCurrentRaycast;
    std::shared_ptr<engine::GameObject> pointerPressRaycast;
    // The object the pointer is over (its hover chain's leaf).
    std::shared_ptr<engine::GameObject> pointerEnter;
    // The handler that took the press, the raw object pressed, the click
    // handler found at the press, and the drag handler.
    std::shared_ptr<engine::GameObject> pointerPress;
    std::shared_ptr<engine::GameObject> rawPointerPress;
    std::shared_ptr<engine::GameObject> pointerClick;
    std::shared_ptr<engine::GameObject> pointerDrag;
    void Use() { used = true; }
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& data) = 0;
};

// The first object at or above `start` with an active, enabled component
// implementing H (that object, not the component), or null.
template <class H>
std::shared_ptr<engine::GameObject> GetEventHandler(engine::GameObject* start) {
    for (engine::GameObject* o = start; o; o = o->parent()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o->ptr();
        }
    }
    return nullptr;
}

// Same, strictly above `child`.
template <class H>
std::shared_ptr<engine::GameObject> GetParentEventHandler(engine::GameObject& child) {
    return GetEventHandler<H>(child.parent());
}

// Runs `call` on each active, enabled component of `target` implementing H.
// True when one ran. Exceptions pass to the caller.
template <class H, class Call>
bool Execute(engine::GameObject* target, Call&& call) {
    if (!target || target->IsDestroyed()) return false;
    bool handled = false;
    auto components = target->components();
    for (const auto& c : components) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<H*>(c.get())) {
            call(*handler);
            handled = true;
        }
    }
    return handled;
}

// A drag that a child began and gives to the nearest drag handler above it
// (the scroll view that holds the child): Begin finds that handler and sends
// it the begin; Drag and End follow it there while the hand-off is active.
class DragHandOff {
public:
    bool Begin(engine::GameObject& child, PointerEventData& data);
    void Drag(PointerEventData& data);
    void End(PointerEventData& data);
    bool active() const { return _target != nullptr; }
    const std::shared_ptr<engine::GameObject>& target() const { return _target; }

private:
    std::shared_ptr<engine::GameObject> _target;
};

// A point for the pointer over `object`: its world position plus the
// anchored positions of its rect transforms, in canvas units.
engine::Vector2 ScreenPoint(const engine::GameObject& object);

// A simulated pointer. The caller says which object is under the pointer
// (headless there is no picture to hit-test); an object the pointer cannot
// reach (RaycastBlocker) counts as nothing under the pointer. Handler
// failures are logged and kept for the caller (TakeErrors) and never stop
// the event sequence.
class PointerInput {
public:
    // Distance in canvas units a pressed pointer moves before a drag begins.
    float dragThreshold = 10;

    // Moves the pointer over `hit` (may be null) at `position`.
    void Move(engine::GameObject* hit, engine::Vector2 position);
    void Press(engine::GameObject* hit, engine::Vector2 position, PointerButton button = PointerButton::Left);
    void Release(engine::GameObject* hit, engine::Vector2 position);
    // Press and release over `hit` at its screen point.
    void Click(engine::GameObject* hit);

    bool isPressed() const { return _pressed; }
    const PointerEventData& data() const { return _data; }
    // Failures of handlers since the last call, as "<handler kind> on <path>: <what>".
    std::vector<std::string> TakeErrors();

private:
    std::shared_ptr<engine::GameObject> Raycast(engine::GameObject* hit) const;
    void UpdateHover(const std::shared_ptr<engine::GameObject>& current);
    template <class H, class Call>
    bool Send(engine::GameObject* target, const char* kind, Call&& call);
    template <class H, class Call>
    std::shared_ptr<engine::GameObject> SendUp(engine::GameObject* start, const char* kind, Call&& call);

    PointerEventData _data;
    bool _pressed = false;
    std::vector<std::shared_ptr<engine::GameObject>> _hovered;  // leaf first
    std::vector<std::string> _errors;
};

}  // namespace gorvane::ui
