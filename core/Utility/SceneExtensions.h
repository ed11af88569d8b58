#pragma once
#include <memory>
#include <vector>

#include "Platform/Engine/Scene.h"

namespace gorvane::SceneExtensions {

// The first root object's component of type T (an interface is allowed), in
// the engine's root order. Components on child objects are not considered.
template <class T>
bool TryFindRootObjectOfType(const engine::Scene& scene, std::shared_ptr<T>& result) {
    // A copy: a lookup may run while the scene's roots change.
    const std::vector<std::shared_ptr<engine::GameObject>> roots = scene.GetRootGameObjects();
    result = nullptr;
    bool found = false;
    for (const auto& root : roots) {
        if (auto component = root->GetComponent<T>()) {
            result = std::move(component);
            found = true;
            break;
        }
    }
    return found;
}

}  // namespace gorvane::SceneExtensions
