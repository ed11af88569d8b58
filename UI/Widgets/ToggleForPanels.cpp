/*
 * Keeps two objects in opposite visibility according to a toggle, and passes each change on to
 * OnToggleValueChange. Changes arrive through one subscription, which Setup renews and Dispose
 * ends. AddToggleForPanels builds a matching set of objects but leaves the call to Setup to its
 * caller.
 */
#include "UI/Widgets/ToggleForPanels.h"

#include "Audio/ButtonAudioPlayer.h"
#include "Platform/UI/Graphic.h"

namespace gorvane {

void ToggleForPanels::Setup(std::vector<UIAudioNames> sounds, bool isOn) {
    if (!_toggleReference)
        return;
    // Ends the subscription of an earlier Setup, so that one change is not handled twice.
    Dispose();
    std::weak_ptr<ToggleForPanels> weak =
        std::static_pointer_cast<ToggleForPanels>(shared_from_this());
    _listener = _toggleReference->onValueChanged.AddListener([weak](bool on) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            self->HandleToggleChangeValue(on);
    });
    // Set after the listener is attached, so that a change made here already switches the objects
    // and reaches the owner.
    _toggleReference->SetIsOn(isOn);
    _toggleAudioPlayer = GetComponent<ToggleAudioPlayer>();
    if (_toggleAudioPlayer)
        _toggleAudioPlayer->Setup(std::move(sounds));
}

void ToggleForPanels::HandleToggleChangeValue(bool isOn) {
    if (_onObjectRef)
        _onObjectRef->SetActive(isOn);
    if (_offObjectRef)
        _offObjectRef->SetActive(!isOn);
    OnToggleValueChange.Invoke(isOn);
}

void ToggleForPanels::Dispose() {
    _listener.End();
}

}  // namespace gorvane

namespace gorvane::scene_parts {

std::shared_ptr<ToggleForPanels> AddToggleForPanels(engine::GameObject& parent, std::string name) {
    auto object = engine::GameObject::Create(std::move(name), &parent);
    auto image = object->AddComponent<ui::Image>();
    auto toggle = object->AddComponent<ui::Toggle>();
    toggle->SetTargetGraphic(image);
    object->AddComponent<ToggleAudioPlayer>();
    auto panels = object->AddComponent<ToggleForPanels>();
    panels->_toggleReference = toggle;
    panels->_onObjectRef = engine::GameObject::Create("On", object.get());
    panels->_onObjectRef->AddComponent<ui::Image>();
    // Matches a toggle that starts off: "On" is hidden and "Off" stays active, so the objects are
    // right even before any change is handled.
    panels->_onObjectRef->SetActive(false);
    panels->_offObjectRef = engine::GameObject::Create("Off", object.get());
    panels->_offObjectRef->AddComponent<ui::Image>();
    return panels;
}

}  // namespace gorvane::scene_parts
