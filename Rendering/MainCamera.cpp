#include "Rendering/MainCamera.h"

#include "Platform/Engine/World.h"

#include "Platform/Engine/Engine.h"

namespace gorvane {

std::weak_ptr<MainCamera> MainCamera::_instance;

namespace {

std::shared_ptr<MainCamera> FindIn(const engine::Scene& scene) {
    for (const auto& root : scene.GetRootGameObjects())
        for (auto& camera : root->GetComponentsInChildren<MainCamera>())
            if (camera->isActiveAndEnabled())
                return camera;
    return nullptr;
}

}  // namespace

std::shared_ptr<MainCamera> MainCamera::Instance() {
    if (auto cached = _instance.lock(); cached && !cached->IsDestroyed())
        return cached;
    _instance.reset();
    engine::Engine* engine = engine::Engine::Current();
    if (!engine)
        return nullptr;
    auto& scenes = engine->scenes();
    std::shared_ptr<MainCamera> found;
    for (const auto& scene : scenes.loadedScenes())
        if ((found = FindIn(*scene)))
            break;
    if (!found)
        found = FindIn(*scenes.dontDestroyOnLoadScene());
    _instance = found;
    // The cache is the world's: the next world finds its own camera.
    engine::World::ResetWithEveryWorld("MainCamera", [] { _instance.reset(); });
    return found;
}

void MainCamera::Awake() {
    if (!GetComponent<Camera>())
        gameObject()->AddComponent<Camera>();
}

void MainCamera::SetupCanvas(const std::shared_ptr<ui::Canvas>& canvas) const {
    if (canvas)
        canvas->SetWorldCamera(_camera);
}

engine::Vector3 MainCamera::WorldToScreenPoint(engine::Vector3 position) const {
    return _camera ? _camera->WorldToScreenPoint(position) : engine::Vector3{};
}

}  // namespace gorvane
