#pragma once
#include <memory>
#include <vector>

#include "Platform/Engine/Scene.h"

namespace gorvane::SceneExtensions {

// The one list every lookup reuses. Main thread only; not re-entrant.
std::vector<std::shared_ptr<engine::GameObject>>& SharedRootList();

// The first root object's component of type T (an interface is allowed), in
// the engine's root order. Components on child objects are not considered.
template <class T>
bool TryFindRootObjectOfType(const engine::Scene& scene, std::shared_ptr<T>& result) {
    auto& roots = SharedRootList();
    roots.clear();
    roots.insert(roots.end(), scene.GetRootGameObjects().begin(), scene.GetRootGameObjects().end());
    result = nullptr;
    bool found = false;
    for (const auto& root : roots) {
        if (auto component = root->GetComponent<T>()) {
            result = std::move(component);
            found = true;
            break;
        }
    }
    roots.clear();
    return found;
}

}  // namespace gorvane::SceneExtensions
