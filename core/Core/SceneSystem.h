#pragma once
// Base of the long-lived systems placed in scenes. The engine runs Setup when
// the object is created, LateSetup once before its first frame, Tick every
// frame and Dispose when the object is destroyed. A subclass that declares its
// own destruction handler (overrides OnDestroy) replaces Dispose on
// destruction.
#include "Platform/Engine/GameObject.h"

namespace gorvane {

class SceneSystem : public engine::Component {
public:
    virtual void Setup() {}
    virtual void LateSetup() {}
    virtual void Tick(float deltaTime) {}
    virtual void Dispose() {}

protected:
    SceneSystem() { EnableUpdate(); }
    void Awake() override { Setup(); }
    void Start() override { LateSetup(); }
    void Update(float deltaTime) override { Tick(deltaTime); }
    void OnDestroy() override { Dispose(); }
};

// Base of a screen's sub-components. The engine drives none of these: the
// owning screen sets them up and disposes them.
class Manager : public engine::Component {
public:
    virtual void Setup() {}
    virtual void Tick(float deltaTime) {}
    virtual void Dispose() {}
};

// The same three operations, driven by nothing.
class Entity : public engine::Component {
public:
    virtual void Setup() {}
    virtual void Tick(float deltaTime) {}
    virtual void Dispose() {}
};

}  // namespace gorvane
