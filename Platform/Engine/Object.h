#pragma once
// Base of every engine object. Held by shared_ptr; a destroyed object keeps
// valid memory while anyone references it and reports itself destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace gorvane::engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    bool IsDestroyed() const { return _destroyed; }
    std::int64_t InstanceId() const { return _instanceId; }

protected:
    void MarkDestroyed() { _destroyed = true; }

private:
    std::string _name;
    bool _destroyed = false;
    std::int64_t _instanceId;
};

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
