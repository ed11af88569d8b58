#pragma once
// The state a world owns besides its scheduler, locator, bus and engine: one slot per type
// (the preferences, the secure store, the settings registry, the tween manager, the main
// camera, the transport choice, the embedded server, ...). A slot is made on first use and
// lives until its world is torn down, so nothing passes from one world to the next; slots are
// destroyed newest first.
//
//     auto& registry = WorldContext::Running().GetOrEmplace<SettingsRegistry>();
//
// Slots are made and destroyed on the main thread, or under the context's lock from another
// thread; a slot's object stays where it is while the world lives.
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace gorvane::context {

// The slot of RecordedInstance<T>.
template <class T>
struct Recorded {
    std::weak_ptr<T> instance;
};

class WorldContext {
public:
    WorldContext() = default;
    WorldContext(const WorldContext&) = delete;
    WorldContext& operator=(const WorldContext&) = delete;
    // Destroys the slots and, when it is the installed one, uninstalls the context.
    ~WorldContext();

    // The context of the running world (null outside one).
    static WorldContext* Current();
    // The same; throws std::logic_error outside a world.
    static WorldContext& Running();
    void Install();
    void Uninstall();

    // The T in its slot, or null.
    template <class T>
    T* Find() const {
        std::lock_guard lock(_mutex);
        return static_cast<T*>(FindLocked(typeid(T)));
    }
    // The T in its slot, made with `args` when there is none yet (made once even when two
    // threads ask at the same time; T's constructor must not reach the context).
    template <class T, class... Args>
    T& GetOrEmplace(Args&&... args) {
        std::lock_guard lock(_mutex);
        if (void* found = FindLocked(typeid(T)))
            return *static_cast<T*>(found);
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *object;
        _slots.push_back({typeid(T), Holder(object.release(), &DeleteAs<T>)});
        return result;
    }
    // Destroys every slot, newest first (a destructor may reach the context).
    void Clear();

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        std::type_index type;
        Holder object;
    };
    template <class T>
    static void DeleteAs(void* object) {
        delete static_cast<T*>(object);
    }
    void* FindLocked(std::type_index type) const;

    mutable std::mutex _mutex;
    std::vector<Slot> _slots;
};

// The world's recorded instance of T, held weakly (its owner, a scene object, decides how long
// it lives): null outside a world, when none was recorded or when it is gone.
template <class T>
std::shared_ptr<T> RecordedInstance() {
    WorldContext* world = WorldContext::Current();
    const auto* slot = world ? world->Find<Recorded<T>>() : nullptr;
    return slot ? slot->instance.lock() : nullptr;
}
// Records `instance` as the world's T (outside a world: std::logic_error).
template <class T>
void RecordInstance(const std::shared_ptr<T>& instance) {
    WorldContext::Running().GetOrEmplace<Recorded<T>>().instance = instance;
}

}  // namespace gorvane::context
