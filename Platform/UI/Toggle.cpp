/*
 * Runs two-state switches and the group that makes them exclusive. A click or setter reaches Set,
 * which stores the state, has the group switch the others off through their own setters, then
 * updates the graphic and notifies. Toggles join the group's list when enabled and leave it when
 * disabled, with _registered remembering which applies.
 */
#include "Platform/UI/Toggle.h"

#include <algorithm>

namespace gorvane::ui {

void Toggle::SetGroup(std::shared_ptr<ToggleGroup> group) {
    // Leaving must come before the pointer is replaced, since only the old group holds this entry.
    // An inactive toggle just stores the new group and registers later in OnEnable.
    if (_group && _registered) _group->UnregisterToggle(this);
    _registered = false;
    _group = std::move(group);
    if (_group && isActiveAndEnabled()) {
        _group->RegisterToggle(std::static_pointer_cast<Toggle>(shared_from_this()));
        _registered = true;
        if (_isOn) _group->NotifyToggleOn(this, true);
    }
}

void Toggle::SetGraphic(std::shared_ptr<Graphic> graphic) {
    _graphic = std::move(graphic);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (_graphic && !_graphic->IsDestroyed()) _graphic->SetEnabled(_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (_group && !_registered) {
        _group->RegisterToggle(std::static_pointer_cast<Toggle>(shared_from_this()));
        _registered = true;
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (_group && _registered) _group->UnregisterToggle(this);
    _registered = false;
    Selectable::OnDisable();
}

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on) return;
    // Stored before the group is told: the others, as they switch off, ask AnyTogglesOn and must
    // find this one on, or they would refuse.
    _isOn = on;
    if (_group && _group->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Switching off the last toggle that is on, without allowSwitchOff, turns it back on here.
        // When another takes over, that one's listeners run after those of the toggles it switched
        // off.
        if (_isOn || (!_group->AnyTogglesOn() && !_group->allowSwitchOff())) {
            _isOn = true;
            _group->NotifyToggleOn(this, notify);
        }
    }
    ShowGraphic();
    if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void ToggleGroup::RegisterToggle(const std::shared_ptr<Toggle>& toggle) {
    for (const auto& t : _toggles)
        if (t.lock() == toggle) return;
    _toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(const Toggle* toggle) {
    std::erase_if(_toggles, [toggle](const auto& t) {
        // Entries whose toggle no longer exists are dropped in the same pass.
        auto locked = t.lock();
        return !locked || locked.get() == toggle;
    });
}

// Returns owning copies, so callers can loop while listeners register or unregister toggles, and
// no toggle in the list is freed midway.
std::vector<std::shared_ptr<Toggle>> ToggleGroup::toggles() const {
    std::vector<std::shared_ptr<Toggle>> list;
    for (const auto& t : _toggles)
        if (auto locked = t.lock(); locked && !locked->IsDestroyed()) list.push_back(std::move(locked));
    return list;
}

void ToggleGroup::NotifyToggleOn(const Toggle* toggle, bool notify) {
    for (const auto& t : toggles()) {
        if (t.get() == toggle) continue;
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    const auto list = toggles();
    return std::any_of(list.begin(), list.end(), [](const auto& t) { return t->isOn(); });
}

std::vector<std::shared_ptr<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<std::shared_ptr<Toggle>> on;
    for (auto& t : toggles())
        if (t->isOn()) on.push_back(t);
    return on;
}

std::shared_ptr<Toggle> ToggleGroup::GetFirstActiveToggle() const {
    for (auto& t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool old = _allowSwitchOff;
    // With the flag left false, the last toggle would switch itself back on in Set. The earlier
    // setting is restored after the loop.
    _allowSwitchOff = true;
    for (auto& t : toggles()) {
        if (notify)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    const auto list = toggles();
    if (!_allowSwitchOff && !AnyTogglesOn() && !list.empty()) {
        list.front()->SetIsOn(true);
        NotifyToggleOn(list.front().get());
    }
    // Of several that are on, the earliest registered wins: with A off, B on and C on, B stays and
    // C goes off.
    const auto on = ActiveToggles();
    if (on.size() > 1) {
        auto first = GetFirstActiveToggle();
        for (auto& t : on)
            if (t != first) t->SetIsOn(false);
    }
}

}  // namespace gorvane::ui
