/*
 * Drives a component's life through flags that keep its hooks in order: Awake once, then OnEnable
 * and OnDisable in pairs, and OnDestroy last. GameObject and Engine call the Run methods whenever
 * the active state changes or a build ends; each method checks the flags itself, so an extra call
 * does nothing.
 */
#include "Platform/Engine/GameObject.h"

#include "Platform/Engine/Engine.h"

namespace gorvane::engine {

Transform& Component::transform() const {
    return _gameObject->transform();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    LayoutVersion::Bump();
    if (enabled)
        RunEnable();
    else
        RunDisable();
}

tasks::CancellationToken Component::DestroyCancellationToken() {
    return DestroyToken();
}

void Component::RunAwake() {
    if (_awoken || _awakePending || IsDestroyed())
        return;
    _awoken = true;
    Awake();
}

void Component::RunEnable() {
    if (!_awoken || _enabledHookRan || !_enabled || IsDestroyed() || !_gameObject ||
        !_gameObject->activeInHierarchy())
        return;
    // Set before OnEnable, so a nested call from that hook returns early.
    _enabledHookRan = true;
    Engine& engine = CurrentEngine();
    if (_wantsUpdate)
        engine.AddUpdating(this);
    if (!_started)
        engine.QueueStart(std::static_pointer_cast<Component>(shared_from_this()));
    OnEnable();
}

void Component::RunDisable() {
    if (!_enabledHookRan)
        return;
    _enabledHookRan = false;
    // CurrentEngine would throw here when no engine is installed, and a component may be disabled
    // after that.
    if (Engine* engine = Engine::Current())
        engine->RemoveUpdating(this);
    OnDisable();
}

void Component::RunDestroy() {
    if (IsDestroyed())
        return;
    // Runs before the mark, so OnDisable still sees a live component.
    RunDisable();
    const bool awoken = _awoken;
    MarkDestroyed();
    // A component that never woke gets no OnDestroy.
    if (awoken)
        OnDestroy();
    CancelDestroyToken();
}

}  // namespace gorvane::engine
