#pragma once
// Pools of effect objects. A CustomObjectPool keeps the inactive instances of one template on
// the platform pool; a MultipleObjectsPool files one such pool per template name (two templates
// with the same name share the first one's pool). T is a component that returns itself to its
// pool (IReturnToPool); it holds its pool weakly, so an object whose pool was given up is
// destroyed when it would return. Main thread only.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Object.h"
#include "Platform/Services/ObjectPool.h"

namespace gorvane {

template <class T>
class ICustomObjectPool {
public:
    virtual ~ICustomObjectPool() = default;
    // An inactive object (made when none is free).
    virtual std::shared_ptr<T> Get() = 0;
    // Deactivates the object and keeps it; false (logged) when it is already in the pool.
    virtual bool Release(const std::shared_ptr<T>& obj) = 0;
    // Destroys the inactive objects the pool holds.
    virtual void Clear() = 0;
};

template <class T>
class IReturnToPool {
public:
    virtual ~IReturnToPool() = default;
    virtual void Init(std::weak_ptr<ICustomObjectPool<T>> pool) = 0;
    virtual void ReleaseObjectPool() = 0;
    virtual void Reset() = 0;
};

template <class T>
class CustomObjectPool : public ICustomObjectPool<T>,
                         public std::enable_shared_from_this<CustomObjectPool<T>> {
public:
    static constexpr int _defaultCapacity = 1;
    static constexpr std::size_t MaxInactive = 10000;

    // A pool with one inactive instance made in advance. Throws std::invalid_argument when the
    // template does not carry T.
    static std::shared_ptr<CustomObjectPool> Create(engine::Prefab templ,
                                                    std::weak_ptr<engine::GameObject> parent) {
        std::shared_ptr<CustomObjectPool> pool(
            new CustomObjectPool(std::move(templ), std::move(parent)));
        std::vector<std::shared_ptr<T>> warm;
        for (int i = 0; i < _defaultCapacity; ++i)
            warm.push_back(pool->Get());
        for (auto& obj : warm)
            pool->Release(obj);
        return pool;
    }

    std::shared_ptr<T> Get() override { return Pool().Get(); }
    bool Release(const std::shared_ptr<T>& obj) override { return Pool().Release(obj); }
    void Clear() override {
        if (_pool)
            _pool->Clear();
    }

    const engine::Prefab& Template() const { return _template; }
    std::size_t CountInactive() const { return _pool ? _pool->CountInactive() : 0; }
    std::size_t CountCreated() const { return _pool ? _pool->CountCreated() : 0; }

private:
    CustomObjectPool(engine::Prefab templ, std::weak_ptr<engine::GameObject> parent)
        : _template(std::move(templ)), _parent(std::move(parent)) {}

    services::ObjectPool<T>& Pool() {
        if (!_pool) {
            typename services::ObjectPool<T>::Hooks hooks;
            hooks.create = [this] { return Make(); };
            hooks.onRelease = [](const std::shared_ptr<T>& obj) {
                if (auto* object = obj->gameObject())
                    object->SetActive(false);
            };
            hooks.onDestroy = [](const std::shared_ptr<T>& obj) {
                if (auto object = obj->gameObjectPtr(); object && !object->IsDestroyed())
                    engine::GameObject::Destroy(object);
            };
            _pool = std::make_unique<services::ObjectPool<T>>(std::move(hooks), MaxInactive);
        }
        return *_pool;
    }

    std::shared_ptr<T> Make() {
        auto parent = _parent.lock();
        auto object = engine::Instantiate(
            _template, parent && !parent->IsDestroyed() ? parent.get() : nullptr);
        object->SetActive(false);
        auto component = object->GetComponent<T>();
        if (!component) {
            engine::GameObject::Destroy(object);
            throw std::invalid_argument("The effect template " + _template.name +
                                        " carries no pooled component");
        }
        component->Init(std::static_pointer_cast<ICustomObjectPool<T>>(this->shared_from_this()));
        return component;
    }

    engine::Prefab _template;
    std::weak_ptr<engine::GameObject> _parent;
    std::unique_ptr<services::ObjectPool<T>> _pool;
};

template <class T>
class MultipleObjectsPool {
public:
    explicit MultipleObjectsPool(std::weak_ptr<engine::GameObject> parent)
        : _parent(std::move(parent)) {}

    // Files a pool (with one inactive instance) for the template's name unless one exists.
    void Init(const engine::Prefab& templ) {
        if (!_poolDictionary.contains(templ.name))
            _poolDictionary.emplace(templ.name, CustomObjectPool<T>::Create(templ, _parent));
    }
    // An object from the pool of the template's name (the pool is made on demand).
    std::shared_ptr<T> Get(const engine::Prefab& templ) {
        auto found = _poolDictionary.find(templ.name);
        if (found != _poolDictionary.end())
            return found->second->Get();
        auto pool = CustomObjectPool<T>::Create(templ, _parent);
        auto obj = pool->Get();
        _poolDictionary.emplace(templ.name, std::move(pool));
        return obj;
    }
    // Returns the object to the pool filed under its object's name; false when there is none.
    bool Release(const std::shared_ptr<T>& obj) {
        if (!obj || !obj->gameObject())
            return false;
        auto found = _poolDictionary.find(obj->gameObject()->name());
        return found != _poolDictionary.end() && found->second->Release(obj);
    }
    // Clears every pool, then forgets them all.
    void ReleaseAll() {
        for (auto& [name, pool] : _poolDictionary)
            pool->Clear();
        _poolDictionary.clear();
    }

    std::size_t PoolCount() const { return _poolDictionary.size(); }
    std::shared_ptr<CustomObjectPool<T>> Find(const std::string& name) const {
        auto found = _poolDictionary.find(name);
        return found == _poolDictionary.end() ? nullptr : found->second;
    }

private:
    std::map<std::string, std::shared_ptr<CustomObjectPool<T>>> _poolDictionary;
    std::weak_ptr<engine::GameObject> _parent;
};

}  // namespace gorvane
