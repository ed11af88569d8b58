/*
 * Finds the game's main camera on demand and forwards canvas setup and projection to the camera
 * assigned to it. Lookups go to the world's cached instance first and search the scenes only when
 * that is missing or destroyed.
 */
#include "Rendering/MainCamera.h"

#include "Platform/Context/WorldContext.h"
#include "Platform/Engine/Engine.h"

namespace gorvane {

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
    // Only destruction invalidates the cache; a cached camera that was merely disabled is still
    // returned.
    if (auto cached = context::RecordedInstance<MainCamera>(); cached && !cached->IsDestroyed())
        return cached;
    engine::Engine* engine = engine::Engine::Current();
    // Without a current world there is nowhere to keep the result, so the search isn't started.
    if (!engine || !context::WorldContext::Current())
        return nullptr;
    auto& scenes = engine->scenes();
    std::shared_ptr<MainCamera> found;
    for (const auto& scene : scenes.loadedScenes())
        if ((found = FindIn(*scene)))
            break;
    // The persistent scene is searched last, so an active camera in a loaded scene wins.
    if (!found)
        found = FindIn(*scenes.dontDestroyOnLoadScene());
    // The cache is the world's: the next world finds its own camera.
    context::RecordInstance(found);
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
    // With no camera assigned the result is the zero vector, which callers can't tell from a real
    // point there.
    return _camera ? _camera->WorldToScreenPoint(position) : engine::Vector3{};
}

}  // namespace gorvane
