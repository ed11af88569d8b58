#include "Rendering/CameraVFX.h"

#include "Platform/Tween/Tweens.h"

namespace gorvane {

std::weak_ptr<CameraVFX> CameraVFX::_instance;
std::weak_ptr<Camera> CameraVFX::_camera;
engine::Vector3 CameraVFX::_originalPos;

std::shared_ptr<CameraVFX> CameraVFX::instance() {
    auto current = _instance.lock();
    return current && !current->IsDestroyed() ? current : nullptr;
}

std::shared_ptr<Camera> CameraVFX::camera() {
    return _camera.lock();
}

void CameraVFX::OnEnable() {
    _camera = GetComponent<Camera>();
    _instance = std::static_pointer_cast<CameraVFX>(shared_from_this());
    _originalPos = transform().position();
}

void CameraVFX::Shake(int) {
    if (!gameObject())
        return;
    tween::ShakePosition(*gameObject(), duration, static_cast<float>(_force), vibrato,
                         static_cast<float>(randomness), false, true)
        ->SetEase(tween::AnimationCurve::EaseInOut(0, 0, 1, 1));
}

void CallbackScreenVFX::OnEnable() {
    if (type != CTOType::CameraShake)
        return;
    if (auto shared = CameraVFX::instance())
        shared->Shake(0);
}

void AddCameraShakeCallback(engine::GameObject& object) {
    object.AddComponent<CallbackScreenVFX>()->type = CTOType::CameraShake;
}

}  // namespace gorvane
