#pragma once
// Camera effects: CameraVFX shakes the camera it sits on; CallbackScreenVFX, placed inside an
// effect template, shakes the most recently enabled CameraVFX when its object becomes active.
// Ability effects make the screen tremble this way; battle code never shakes the camera. Main
// thread only.
#include <cstdint>
#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Math.h"
#include "Platform/Json/Enum.h"
#include "Rendering/Camera.h"

namespace gorvane {

class CameraVFX : public engine::Component {
public:
    // Editor-set shake values.
    int vibrato = 12;
    int randomness = 90;
    int _force = 1;
    float duration = 0.4f;

    // Shakes this component's object (the strength is `_force`; the argument is not used).
    void Shake(int force);

    // The world's most recently enabled component, its camera and its world position when
    // enabled.
    static std::shared_ptr<CameraVFX> instance();
    static std::shared_ptr<Camera> camera();
    static engine::Vector3 originalPos();

protected:
    void OnEnable() override;
};

GORVANE_JSON_ENUM(CTOType, ScreenVFXStart = 0, CameraShake = 1)

class CallbackScreenVFX : public engine::Component {
public:
    CTOType type = CTOType::ScreenVFXStart;

protected:
    // CameraShake shakes the shared CameraVFX; with none enabled it does nothing.
    void OnEnable() override;
};

// Puts a CameraShake callback on an effect template's object.
void AddCameraShakeCallback(engine::GameObject& object);

}  // namespace gorvane
