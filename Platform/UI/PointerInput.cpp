/*
 * Drives a simulated pointer over the object tree and delivers its events to component handlers.
 * Move, Press and Release share one PointerEventData: Press records the press, click and drag
 * targets, Move and Release act on them, and Release clears them. Their events go through Send,
 * which turns a handler's exception into a log line and a stored error. DragHandOff stands apart:
 * it passes a child's drag to a handler higher up, and exceptions there reach its caller.
 */
#include <algorithm>
#include <exception>

#include "Platform/Log/Log.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/PointerEvents.h"

namespace gorvane::ui {

// An anchored position counts in the parent's space, so it is multiplied by the parent's
// accumulated scale before it is added: an offset of 10 under a parent scaled by 2 adds 20. The
// root has no parent and counts unscaled.
engine::Vector2 ScreenPoint(const engine::GameObject& object) {
    const engine::Vector3 world = object.transform().position();
    engine::Vector2 point{world.x, world.y};
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        const engine::GameObject* p = o->parent();
        const engine::Vector3 scale = p ? p->transform().lossyScale() : engine::Vector3::One();
        point.x += o->transform().anchoredPosition.x * scale.x;
        point.y += o->transform().anchoredPosition.y * scale.y;
    }
    return point;
}

bool DragHandOff::Begin(engine::GameObject& child, PointerEventData& data) {
    _target = GetParentEventHandler<IBeginDragHandler>(child);
    if (!_target) return false;
    // The order matters: ScrollRect, for one, clears its drag flag on the first event and sets it
    // on the second, so swapping them would cancel the drag.
    Execute<IInitializePotentialDragHandler>(_target.get(), [&](auto& h) { h.OnInitializePotentialDrag(data); });
    Execute<IBeginDragHandler>(_target.get(), [&](auto& h) { h.OnBeginDrag(data); });
    return true;
}

void DragHandOff::Drag(PointerEventData& data) {
    if (_target) Execute<IDragHandler>(_target.get(), [&](auto& h) { h.OnDrag(data); });
}

void DragHandOff::End(PointerEventData& data) {
    if (!_target) return;
    // The target is taken out first, so active() is already false while the handler runs, even if
    // it throws, and the local pointer keeps the object alive for the call.
    auto target = std::move(_target);
    _target.reset();
    Execute<IEndDragHandler>(target.get(), [&](auto& h) { h.OnEndDrag(data); });
}

template <class H, class Call>
bool PointerInput::Send(engine::GameObject* target, const char* kind, Call&& call) {
    try {
        // An exception leaves Execute at once, so the remaining handlers on this object do not get
        // the event. The result is still true, because a handler did run.
        return Execute<H>(target, call);
    } catch (const std::exception& e) {
        std::string line = std::string(kind) + " on " + PathOf(*target) + ": " + e.what();
        log::Error("Pointer handler failed: {}", line);
        _errors.push_back(std::move(line));
    } catch (...) {
        std::string line = std::string(kind) + " on " + PathOf(*target) + ": unknown failure";
        log::Error("Pointer handler failed: {}", line);
        _errors.push_back(std::move(line));
    }
    return true;
}

template <class H, class Call>
std::shared_ptr<engine::GameObject> PointerInput::SendUp(engine::GameObject* start, const char* kind, Call&& call) {
    auto handler = GetEventHandler<H>(start);
    if (handler) Send<H>(handler.get(), kind, call);
    return handler;
}

std::vector<std::string> PointerInput::TakeErrors() {
    auto errors = std::move(_errors);
    _errors.clear();
    return errors;
}

std::shared_ptr<engine::GameObject> PointerInput::Raycast(engine::GameObject* hit) const {
    if (!hit || !ReceivesRaycasts(*hit)) return nullptr;
    return hit->ptr();
}

void PointerInput::UpdateHover(const std::shared_ptr<engine::GameObject>& current) {
    std::vector<std::shared_ptr<engine::GameObject>> chain;
    for (engine::GameObject* o = current.get(); o; o = o->parent()) chain.push_back(o->ptr());
    auto contains = [](const auto& list, const engine::GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const auto& e) { return e.get() == o; });
    };
    // Only the difference between the two chains gets events: going from a child to its sibling
    // sends an exit to the first and an enter to the second, and nothing to the parent they share.
    // Exits go out first, while pointerEnter still names the old object.
    auto old = _hovered;
    for (const auto& o : old)
        if (!contains(chain, o.get()))
            Send<IPointerExitHandler>(o.get(), "pointer exit", [&](auto& h) { h.OnPointerExit(_data); });
    _hovered = chain;
    _data.pointerEnter = current;
    for (const auto& o : chain)
        if (!contains(old, o.get()))
            Send<IPointerEnterHandler>(o.get(), "pointer enter", [&](auto& h) { h.OnPointerEnter(_data); });
}

void PointerInput::Move(engine::GameObject* hit, engine::Vector2 position) {
    auto current = Raycast(hit);
    _data.delta = position - _data.position;
    _data.position = position;
    _data.pointerCurrentRaycast = current;
    UpdateHover(current);
    if (!_pressed || !_data.pointerDrag) return;

    if (!_data.dragging) {
        const engine::Vector2 moved = position - _data.pressPosition;
        // The distance is a straight line and the limit itself counts: with a threshold of 10, a
        // move of (6, 8) begins the drag. A handler can clear useDragThreshold when it hears of
        // the potential drag, since Press resets the flag before sending that event.
        if (!_data.useDragThreshold || moved.Length() >= dragThreshold) {
            auto drag = _data.pointerDrag;
            Send<IBeginDragHandler>(drag.get(), "begin drag", [&](auto& h) { h.OnBeginDrag(_data); });
            _data.dragging = true;
        }
    }
    if (_data.dragging) {
        if (_data.pointerPress && _data.pointerPress != _data.pointerDrag) {
            auto press = _data.pointerPress;
            Send<IPointerUpHandler>(press.get(), "pointer up", [&](auto& h) { h.OnPointerUp(_data); });
            _data.eligibleForClick = false;
            // With the press cleared here, Release does not send a second pointer up.
            _data.pointerPress.reset();
            _data.rawPointerPress.reset();
            _data.pointerClick.reset();
        }
        auto drag = _data.pointerDrag;
        Send<IDragHandler>(drag.get(), "drag", [&](auto& h) { h.OnDrag(_data); });
    }
}

void PointerInput::Press(engine::GameObject* hit, engine::Vector2 position, PointerButton button) {
    if (_pressed) Release(hit, position);
    // Runs while _pressed is false, so it updates position and hover but cannot begin a drag.
    Move(hit, position);
    auto current = _data.pointerCurrentRaycast;
    _pressed = true;
    _data.button = button;
    _data.eligibleForClick = true;
    _data.delta = {};
    _data.dragging = false;
    _data.useDragThreshold = true;
    _data.used = false;
    _data.pressPosition = position;
    _data.pointerPressRaycast = current;

    auto pressed =
        SendUp<IPointerDownHandler>(current.get(), "pointer down", [&](auto& h) { h.OnPointerDown(_data); });
    auto click = GetEventHandler<IPointerClickHandler>(current.get());
    // With no down handler in the chain, the click handler stands in as the pressed object.
    if (!pressed) pressed = click;
    _data.clickCount = 1;
    _data.pointerPress = pressed;
    _data.rawPointerPress = current;
    _data.pointerClick = click;
    _data.pointerDrag = GetEventHandler<IDragHandler>(current.get());
    if (_data.pointerDrag) {
        auto drag = _data.pointerDrag;
        Send<IInitializePotentialDragHandler>(drag.get(), "initialize potential drag",
                                              [&](auto& h) { h.OnInitializePotentialDrag(_data); });
    }
}

void PointerInput::Release(engine::GameObject* hit, engine::Vector2 position) {
    if (!_pressed) {
        Move(hit, position);
        return;
    }
    // The release is handled before any move of its frame: no drag step.
    auto current = Raycast(hit);
    _data.delta = position - _data.position;
    _data.position = position;
    _data.pointerCurrentRaycast = current;
    if (auto press = _data.pointerPress)
        Send<IPointerUpHandler>(press.get(), "pointer up", [&](auto& h) { h.OnPointerUp(_data); });
    // Handlers are compared, not the raw objects: pressing on a button's icon and releasing on its
    // label still clicks, as both lead up to the same button.
    auto upClick = GetEventHandler<IPointerClickHandler>(current.get());
    if (_data.pointerClick && _data.pointerClick == upClick && _data.eligibleForClick) {
        auto click = _data.pointerClick;
        Send<IPointerClickHandler>(click.get(), "pointer click", [&](auto& h) { h.OnPointerClick(_data); });
    }
    const bool dragged = _data.pointerDrag && _data.dragging;
    // Sent before pointerDrag is cleared, so the receiver can read what is being dropped.
    if (dragged) SendUp<IDropHandler>(current.get(), "drop", [&](auto& h) { h.OnDrop(_data); });
    _data.eligibleForClick = false;
    _data.pointerPress.reset();
    _data.rawPointerPress.reset();
    _data.pointerClick.reset();
    if (dragged) {
        auto drag = _data.pointerDrag;
        Send<IEndDragHandler>(drag.get(), "end drag", [&](auto& h) { h.OnEndDrag(_data); });
    }
    _data.dragging = false;
    _data.pointerDrag.reset();
    _pressed = false;
    // Hover changes last, so the up, click, drop and end-drag handlers still see the old
    // pointerEnter.
    UpdateHover(current);
}

void PointerInput::Click(engine::GameObject* hit) {
    const engine::Vector2 point = hit ? ScreenPoint(*hit) : engine::Vector2{};
    Press(hit, point);
    Release(hit, point);
}

}  // namespace gorvane::ui
