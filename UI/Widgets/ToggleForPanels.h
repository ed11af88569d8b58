#pragma once
// A two-state switch that shows one object while on and another while off,
// with the toggle sounds, and tells its owner of every change of state. The
// settings and leaderboard screens use it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioTypes.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Services/Action.h"
#include "Platform/UI/Toggle.h"

namespace gorvane {

class ToggleAudioPlayer;

class ToggleForPanels : public engine::Component {
public:
    using OnValueChange = services::Action<bool>;

    // Editor-set.
    std::shared_ptr<ui::Toggle> _toggleReference;
    std::shared_ptr<engine::GameObject> _onObjectRef;
    std::shared_ptr<engine::GameObject> _offObjectRef;

    // Raised with the new state after the on and off objects have changed.
    OnValueChange OnToggleValueChange;

    // Listens to the toggle, then sets it to `isOn` (a change of state is
    // handled, and raised, at once), then sets up the toggle sounds of this
    // object (`sounds`: the on sound, then the off sound), which play for
    // the toggle on this same object.
    void Setup(std::vector<UIAudioNames> sounds, bool isOn);
    // Stops listening to the toggle.
    void Dispose();

protected:
    void OnDestroy() override { Dispose(); }

private:
    void HandleToggleChangeValue(bool isOn);

    std::shared_ptr<ToggleAudioPlayer> _toggleAudioPlayer;
    services::Subscription _listener;
};

}  // namespace gorvane

namespace gorvane::scene_parts {

// A switch object `name` under `parent`: the toggle, its sound player and the
// switch on one object, with the children "On" and "Off" as the objects shown
// in each state. The toggle starts off.
std::shared_ptr<ToggleForPanels> AddToggleForPanels(engine::GameObject& parent, std::string name);

}  // namespace gorvane::scene_parts
