#pragma once
#include <memory>

#include "Platform/Engine/GameObject.h"

namespace gorvane::FindComponentsExtensions {

// The object's own component of type T, else the nearest ancestor's; none for
// a null object.
template <class T>
std::shared_ptr<T> FindInParents(const engine::GameObject* object) {
    if (!object)
        return nullptr;
    return object->GetComponentInParent<T>();
}

}  // namespace gorvane::FindComponentsExtensions
