#pragma once
// Base of every engine object. Held by shared_ptr; a destroyed object keeps
// valid memory while anyone references it and reports itself destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "Platform/Services/Subscription.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Scope.h"

namespace gorvane::engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const;
    void SetName(std::string name);
    bool IsDestroyed() const { return _destroyed; }
    std::int64_t InstanceId() const { return _instanceId; }
    // Holds `subscription` as long as this object lives (a listener that lasts
    // as long as its widget or its owner): it ends when the object goes.
    void Hold(services::Subscription subscription);

protected:
    // Destroyed: the object's task scope closes (no spawned body runs again).
    void MarkDestroyed() {
        _destroyed = true;
        CloseScope();
    }
    // The object's task scope, made on first use (canceled at once when the
    // object is destroyed already).
    tasks::TaskScope& Scope();
    // The scope's token: canceled by CancelDestroyToken.
    tasks::CancellationToken DestroyToken();
    void CancelDestroyToken();

private:
    void CloseScope();

    // What few objects carry (a name, a task scope) lives in a block of its own, made on
    // first use: many objects, components above all, never have either, and a frame's pass
    // over many components reads less memory per component.
    struct Extras;
    std::unique_ptr<Extras> _extras;
    std::int64_t _instanceId;
    // Last, so that a derived class's small fields fill the space after it.
    bool _destroyed = false;
};

// `object` held weakly as its own type.
template <class T>
std::weak_ptr<T> WeakOf(T* object) {
    return std::static_pointer_cast<T>(object->shared_from_this());
}

// True for null and for a destroyed engine object.
inline bool IsNullOrDestroyed(const Object* object) {
    return !object || object->IsDestroyed();
}
template <class T>
bool IsNullOrDestroyed(const std::shared_ptr<T>& object) {
    if (!object)
        return true;
    if constexpr (std::is_base_of_v<Object, T>) {
        return object->IsDestroyed();
    } else if constexpr (std::is_polymorphic_v<T>) {
        const auto* engineObject = dynamic_cast<const Object*>(object.get());
        return engineObject && engineObject->IsDestroyed();
    } else {
        return false;
    }
}

}  // namespace gorvane::engine
