/*
 * Shakes a camera object by tween and lets effect objects trigger that on activation. Enabling a
 * CameraVFX records it, its camera and its position in the world context, which the static getters
 * read; the last one enabled replaces the earlier record.
 */
#include "Rendering/CameraVFX.h"

#include "Platform/Context/WorldContext.h"
#include "Platform/Tween/Tweens.h"

namespace gorvane {

namespace {
// The camera and position of the world's most recently enabled component.
struct EnabledCamera {
    // Held weakly, so the record doesn't keep a destroyed camera's memory alive; camera() then
    // gives null.
    std::weak_ptr<Camera> camera;
    engine::Vector3 originalPos;
};
const EnabledCamera* Enabled() {
    context::WorldContext* world = context::WorldContext::Current();
    return world ? world->Find<EnabledCamera>() : nullptr;
}
}  // namespace

std::shared_ptr<CameraVFX> CameraVFX::instance() {
    auto current = context::RecordedInstance<CameraVFX>();
    // The record can outlast its component, so a destroyed one is reported as none.
    return current && !current->IsDestroyed() ? current : nullptr;
}

std::shared_ptr<Camera> CameraVFX::camera() {
    const EnabledCamera* enabled = Enabled();
    return enabled ? enabled->camera.lock() : nullptr;
}

engine::Vector3 CameraVFX::originalPos() {
    const EnabledCamera* enabled = Enabled();
    return enabled ? enabled->originalPos : engine::Vector3{};
}

void CameraVFX::OnEnable() {
    auto& enabled = context::WorldContext::Running().GetOrEmplace<EnabledCamera>();
    enabled.camera = GetComponent<Camera>();
    // Taken at enable time, so later shaking doesn't alter the stored position.
    enabled.originalPos = transform().position();
    context::RecordInstance(std::static_pointer_cast<CameraVFX>(shared_from_this()));
}

void CameraVFX::Shake(int) {
    if (!gameObject())
        return;
    tween::ShakePosition(*gameObject(), duration, static_cast<float>(_force), vibrato,
                         static_cast<float>(randomness), false, true)
        ->SetEase(tween::AnimationCurve::EaseInOut(0, 0, 1, 1));
}

void CallbackScreenVFX::OnEnable() {
    // The default type is ScreenVFXStart, so a callback acts only once its type is set to
    // CameraShake before enabling.
    if (type != CTOType::CameraShake)
        return;
    if (auto shared = CameraVFX::instance())
        shared->Shake(0);
}

void AddCameraShakeCallback(engine::GameObject& object) {
    object.AddComponent<CallbackScreenVFX>()->type = CTOType::CameraShake;
}

}  // namespace gorvane
