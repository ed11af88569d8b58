/*
 * Tracks a control's pointer and interactable state and shows it as a tint on a target graphic.
 * Pointer handlers and setters change a field and then call RefreshState, which derives one state
 * from the flags and applies its color. Button adds clicks: Press raises onClick unless the button
 * is blocked or busy. WhileBusy and OneActionAtATime hold the busy flag for the length of an
 * asynchronous action, so further clicks are dropped meanwhile.
 */
#include "Platform/UI/Selectable.h"

#include "Platform/Tasks/Task.h"
#include "Platform/UI/Canvas.h"

namespace gorvane::ui {

namespace {
engine::Color Times(engine::Color c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}
}  // namespace

void Selectable::Awake() {
    if (!_targetGraphic)
        _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    RefreshState();
}

void Selectable::OnDisable() {
    // Event delivery skips a disabled component, which would then miss its exit or up. Without
    // this reset it could come back looking highlighted or pressed.
    _pointerInside = false;
    _pointerDown = false;
    RefreshState();
}

void Selectable::SetInteractable(bool interactable) {
    if (_interactable == interactable)
        return;
    _interactable = interactable;
    // Only the press is dropped: the pointer may still be over the control, and the highlight then
    // returns once it is interactable again.
    if (!interactable)
        _pointerDown = false;
    RefreshState();
}

bool Selectable::IsInteractable() const {
    return _interactable && (!gameObject() || GroupsAllowInteraction(*gameObject()));
}

std::string Selectable::InputBlocker() const {
    const engine::GameObject* object = gameObject();
    if (!object || IsDestroyed() || object->IsDestroyed())
        return "it is destroyed";
    if (!object->activeInHierarchy())
        return "it is not active";
    if (!enabled())
        return "it is disabled";
    if (!_interactable)
        return "it is not interactable";
    if (const auto* button = dynamic_cast<const Button*>(this); button && button->busy())
        return "its last click is still being handled";
    for (const engine::GameObject* o = object; o; o = o->parent()) {
        bool stop = false;
        for (const auto& c : o->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled())
                continue;
            if (!group->interactable())
                return "canvas group on '" + PathOf(*o) + "' is not interactable";
            // The flag is collected rather than acted on at once, so other groups on the same
            // object are still checked before the walk ends.
            stop = stop || group->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return RaycastBlocker(*object);
}

void Selectable::SetTransition(Transition transition) {
    _transition = transition;
    RefreshState();
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    RefreshState();
}

void Selectable::SetTargetGraphic(std::shared_ptr<Graphic> graphic) {
    _targetGraphic = std::move(graphic);
    RefreshState();
}

SelectionState Selectable::currentSelectionState() const {
    // The order is the priority: disabled hides a press, and a press hides the highlight, so a
    // control held while the pointer slides off still shows as pressed.
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (_pointerDown)
        return SelectionState::Pressed;
    if (_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::RefreshState() {
    if (!_targetGraphic)
        return;
    if (_transition != Transition::ColorTint) {
        // Removes a tint left over from an earlier color transition.
        _targetGraphic->SetTint(engine::Color::White());
        return;
    }
    engine::Color tint = _colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            tint = _colors.normalColor;
            break;
        case SelectionState::Highlighted:
            tint = _colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = _colors.pressedColor;
            break;
        case SelectionState::Selected:
            tint = _colors.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = _colors.disabledColor;
            break;
    }
    _targetGraphic->SetTint(Times(tint, _colors.colorMultiplier));
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable())
        return;
    _pointerDown = true;
    RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Unlike the down, this does not ask IsInteractable: a control that became blocked during the
    // press must still lose its pressed flag.
    if (data.button != PointerButton::Left)
        return;
    _pointerDown = false;
    RefreshState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    RefreshState();
}

bool Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable() || _busy)
        return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left)
        return;
    Press();
}

void Button::SetBusy(bool busy) {
    if (_busy == busy)
        return;
    _busy = busy;
    RefreshState();
}

tasks::Task<void> WhileBusy(std::weak_ptr<Button> button, tasks::Task<void> action) {
    if (auto b = button.lock())
        b->SetBusy(true);
    // Clears the busy flag when the coroutine's locals are destroyed, so after a normal end and
    // after an exception from the action alike. The weak pointer lets the button go away while the
    // action runs.
    struct Release {
        std::weak_ptr<Button> button;
        ~Release() {
            if (auto b = button.lock())
                b->SetBusy(false);
        }
    } release{button};
    co_await action;
}

std::function<void()> OneActionAtATime(const std::shared_ptr<Button>& button,
                                       std::function<tasks::Task<void>()> action) {
    // If the returned function is stored in the button's own onClick, a shared pointer here would
    // make the button own itself and never be freed.
    std::weak_ptr<Button> weak = button;
    return [weak, action = std::move(action)] {
        auto b = weak.lock();
        if (!b || b->busy() || !action)
            return;
        WhileBusy(weak, action()).Forget();
    };
}

}  // namespace gorvane::ui
