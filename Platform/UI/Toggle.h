#pragma once
// A two-state switch and the group that keeps at most one of its toggles on.
#include <memory>
#include <vector>

#include "Platform/UI/Selectable.h"

namespace gorvane::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Sets the state and runs the listeners (of this toggle, and of the
    // group's toggle it switches off) when it changed.
    void SetIsOn(bool on) { Set(on, true); }
    // Sets the state and never runs a listener (the group's other toggles are
    // switched off silently too).
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    const std::shared_ptr<ToggleGroup>& group() const { return _group; }
    void SetGroup(std::shared_ptr<ToggleGroup> group);
    // The check mark: drawn (enabled) only while the toggle is on.
    const std::shared_ptr<Graphic>& graphic() const { return _graphic; }
    void SetGraphic(std::shared_ptr<Graphic> graphic);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool _isOn = false;
    bool _registered = false;
    std::shared_ptr<ToggleGroup> _group;
    std::shared_ptr<Graphic> _graphic;
};

// Exclusive toggles: switching one on switches the others off. Without
// allowSwitchOff one toggle stays on (switching it off is refused).
class ToggleGroup : public engine::Component {
public:
    bool allowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

    void RegisterToggle(const std::shared_ptr<Toggle>& toggle);
    void UnregisterToggle(const Toggle* toggle);
    // Switches every toggle but `toggle` off, with or without notifying.
    void NotifyToggleOn(const Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<std::shared_ptr<Toggle>> ActiveToggles() const;
    std::shared_ptr<Toggle> GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // Without allowSwitchOff: one toggle on when there are toggles.
    void EnsureValidState();
    std::vector<std::shared_ptr<Toggle>> toggles() const;

protected:
    void Start() override { EnsureValidState(); }

private:
    bool _allowSwitchOff = false;
    std::vector<std::weak_ptr<Toggle>> _toggles;
};

}  // namespace gorvane::ui
