#pragma once
#include <memory>

#include "Platform/Engine/Object.h"

namespace gorvane::ObjectExtensions {

// True for a null reference or an engine object that has been destroyed;
// false for a live engine object and for anything that is not one.
template <class T>
bool IsNullOrDestroyed(const std::shared_ptr<T>& object) {
    return engine::IsNullOrDestroyed(object);
}
template <class T>
bool IsNullOrDestroyed(const T* object) {
    if (!object)
        return true;
    if constexpr (std::is_polymorphic_v<T>) {
        const auto* engineObject = dynamic_cast<const engine::Object*>(object);
        return engineObject && engineObject->IsDestroyed();
    } else {
        return false;
    }
}

}  // namespace gorvane::ObjectExtensions
