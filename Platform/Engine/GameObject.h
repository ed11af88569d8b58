#pragma once
// Scene objects: game objects with a transform, ordered children and
// components with lifecycle hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Platform/Engine/ComponentPool.h"
#include "Platform/Engine/LayoutVersion.h"
#include "Platform/Engine/Math.h"
#include "Platform/Engine/Object.h"
#include "Platform/Tasks/Cancellation.h"

namespace gorvane::engine {

class GameObject;
class Scene;
class Engine;

// Position, rotation (Euler degrees), scale and the rect-transform values of
// UI objects. World values compose the parents' positions and scales.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}

    Vector3 localPosition;
    Vector3 localEulerAngles;
    Vector3 localScale = Vector3::One();

    // Rect transform (UI): anchors, pivot, size delta, anchored position.
    // The anchors, pivot and size delta decide a rect's size and how layout
    // places it; setting them to new values counts a layout change. The
    // anchored position only moves the rect.
    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 value) { LayoutVersion::Assign(_anchorMin, value); }
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 value) { LayoutVersion::Assign(_anchorMax, value); }
    // Both anchors at once.
    void SetAnchors(Vector2 min, Vector2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 value) { LayoutVersion::Assign(_pivot, value); }
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 value) { LayoutVersion::Assign(_sizeDelta, value); }
    Vector2 anchoredPosition;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    // Turns the object half a turn about its vertical axis.
    void Flip180() {
        localEulerAngles.y =
            localEulerAngles.y >= 180 ? localEulerAngles.y - 180 : localEulerAngles.y + 180;
    }

    GameObject& gameObject() const { return _owner; }
    GameObject* parent() const;
    // A descendant by a '/'-separated path of names ("Panel/Button").
    GameObject* Find(std::string_view path) const;

private:
    GameObject& _owner;
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
};

class Component : public Object {
public:
    GameObject* gameObject() const { return _gameObject.get(); }
    std::shared_ptr<GameObject> gameObjectPtr() const { return _gameObject; }
    Transform& transform() const;

    // Enabled flag of a behaviour; hooks run only while enabled and active.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    std::shared_ptr<T> GetComponent() const;

    // A token canceled when this component (or its object) is destroyed: the
    // token of the component's task scope.
    tasks::CancellationToken DestroyCancellationToken();

    // Starts `task` in the component's scope: once the component is destroyed
    // the task (and every member coroutine of the component it awaits) ends
    // as canceled at its next resumption, without running on. Failures other
    // than cancellation go to the unobserved-failure log, as Forget() does.
    template <class T>
    void Spawn(const tasks::Task<T>& task) {
        Scope().Spawn(task);
    }
    // The component's task scope (Join waits for its spawned work).
    tasks::TaskScope& OwnerScope() { return Scope(); }

protected:
    Component() = default;
    // Hooks, in the order the engine runs them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update(float deltaTime) {}
    virtual void OnDestroy() {}
    // Components that tick call this in their constructor.
    void EnableUpdate() { _wantsUpdate = true; }

private:
    friend class GameObject;
    friend class Engine;
    void RunAwake();
    void RunEnable();
    void RunDisable();
    void RunDestroy();

    // The flags first: they fill the space after Object's last field, so a component's
    // flags share the vtable pointer's cache line and a subclass's fields start early.
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledHookRan = false;
    bool _awakePending = false;
    bool _wantsUpdate = false;
    std::shared_ptr<GameObject> _gameObject;
    std::int32_t _updateIndex = -1;  // in the engine's tick list, -1 when not in it
};

namespace detail {

// `component` as a T, or null. Whether one component type is a T never changes, so each thread
// remembers the answer per type and asks dynamic_cast only for the types that are.
template <class T>
T* ComponentAs(Component* component) {
    if (!component)
        return nullptr;
    struct Known {
        const std::type_info* type;
        bool isT;
    };
    constexpr std::size_t kSlots = 64;
    thread_local Known known[kSlots] = {};
    const std::type_info* type = &typeid(*component);
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
        if (known[slot].type == type)
            return known[slot].isT ? dynamic_cast<T*>(component) : nullptr;
        if (!known[slot].type) {
            T* t = dynamic_cast<T*>(component);
            known[slot] = {type, t != nullptr};
            return t;
        }
    }
    return dynamic_cast<T*>(component);
}

template <class T>
std::shared_ptr<T> ComponentAs(const std::shared_ptr<Component>& component) {
    T* t = ComponentAs<T>(component.get());
    return t ? std::shared_ptr<T>(component, t) : nullptr;
}

}  // namespace detail

class GameObject : public Object {
public:
    // A new root object in the scene being built, else the active scene.
    static std::shared_ptr<GameObject> Create(std::string name);
    // A new object under `parent` (at the root when null).
    static std::shared_ptr<GameObject> Create(std::string name, GameObject* parent);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    GameObject* parent() const { return _parent.lock().get(); }
    std::shared_ptr<GameObject> parentPtr() const { return _parent.lock(); }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return _children; }
    std::shared_ptr<GameObject> ptr() {
        return std::static_pointer_cast<GameObject>(shared_from_this());
    }
    // Moves the object under `parent` (to its scene's root when null).
    void SetParent(GameObject* parent);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    GameObject* Child(std::string_view name) const;

    Scene* scene() const;
    std::shared_ptr<Scene> scenePtr() const;

    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        auto component = detail::MakeComponent<T>(std::forward<Args>(args)...);
        Attach(component);
        return component;
    }

    // The first component of type T (an interface is allowed) on this object.
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (const auto& c : _components)
            if (auto t = detail::ComponentAs<T>(c))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& c : _components)
            if (auto t = detail::ComponentAs<T>(c))
                found.push_back(std::move(t));
        return found;
    }
    // Self first, then descendants depth-first in child order.
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy)
            return nullptr;
        if (auto t = GetComponent<T>())
            return t;
        for (const auto& child : _children)
            if (auto t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<std::shared_ptr<T>> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    // Self, then each ancestor up the parent chain.
    template <class T>
    std::shared_ptr<T> GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent())
            if (auto t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return _components; }

    // Keeps the object (a root) when the scenes it was loaded with unload.
    void DontDestroyOnLoad();

    // Destroys the object, its children and its components now.
    static void Destroy(const std::shared_ptr<GameObject>& object);
    static void Destroy(GameObject* object);
    static void DestroyComponent(Component* component);

    // A token canceled when the object is destroyed.
    tasks::CancellationToken DestroyCancellationToken();

    explicit GameObject(std::string name);
    ~GameObject() override;

private:
    friend class Component;
    friend class Scene;
    friend class Engine;
    void Attach(std::shared_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void DestroyRecursive();
    void RemoveChild(GameObject* child);
    template <class T>
    void CollectInChildren(std::vector<std::shared_ptr<T>>& found, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy)
            return;
        for (const auto& c : _components)
            if (auto t = detail::ComponentAs<T>(c))
                found.push_back(std::move(t));
        for (const auto& child : _children)
            child->CollectInChildren<T>(found, includeInactive);
    }

    Transform _transform{*this};
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    std::weak_ptr<GameObject> _parent;
    std::weak_ptr<Scene> _scene;  // set on roots
    std::vector<std::shared_ptr<GameObject>> _children;
    std::vector<std::shared_ptr<Component>> _components;
};

template <class T>
std::shared_ptr<T> Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

// A template asset: a named builder that fills a new object. Instantiating
// runs the builder, then wakes the new components.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
    bool IsValid() const { return static_cast<bool>(build); }
};

std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, Vector3 position,
                                        GameObject* parent = nullptr);

}  // namespace gorvane::engine
