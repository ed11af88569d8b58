/*
 * Keeps the tree of objects and turns changes in it into component hooks. Create, SetParent and
 * the sibling calls edit ordered child lists or a scene's root list. SetActive and SetParent push
 * the effective active state down through UpdateActiveInHierarchy, which wakes, enables and
 * disables components on the way. Destroy runs the hooks of a whole subtree before unlinking it,
 * and Instantiate wraps creation in a build so that hooks wait for the wiring. Creating a root and
 * attaching a component both need an installed engine, as CurrentEngine throws without one.
 */
#include "Platform/Engine/GameObject.h"

#include <algorithm>

#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"

namespace gorvane::engine {

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
}
GameObject::~GameObject() = default;

std::shared_ptr<GameObject> GameObject::Create(std::string name) {
    return Create(std::move(name), nullptr);
}

std::shared_ptr<GameObject> GameObject::Create(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(std::move(name));
    if (parent) {
        object->_parent = parent->ptr();
        parent->_children.push_back(object);
        // No component is attached yet, so the state is copied without running hooks.
        object->_activeInHierarchy = parent->_activeInHierarchy;
        LayoutVersion::Bump();
    } else {
        Engine& engine = CurrentEngine();
        // During a build the target scene may differ from the active one.
        std::shared_ptr<Scene> scene =
            engine.IsBuilding() ? engine.BuildTarget() : engine.scenes().activeScene();
        scene->AddRoot(object);
    }
    return object;
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    component->_gameObject = ptr();
    _components.push_back(component);
    LayoutVersion::Bump();
    Engine& engine = CurrentEngine();
    // Queued even if the object is inactive; EndBuild checks the state again when the build is
    // over.
    if (engine.IsBuilding()) {
        engine.QueueAwake(component);
        return;
    }
    // On an inactive object the component sleeps until UpdateActiveInHierarchy first turns the
    // object on.
    if (_activeInHierarchy && !IsDestroyed()) {
        component->RunAwake();
        component->RunEnable();
    }
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    LayoutVersion::Bump();
    GameObject* p = parent();
    // Under an inactive parent, SetActive(true) changes `_activeSelf` alone: the effective state
    // stays false and no hook runs.
    UpdateActiveInHierarchy(p ? p->_activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && _activeSelf && !IsDestroyed();
    // Children depend on this object only through this value, so when it is unchanged the subtree
    // needs no visit.
    if (now == _activeInHierarchy)
        return;
    _activeInHierarchy = now;
    // A copy, because hooks may add or destroy components while the loop runs; its shared pointers
    // also keep them alive. The children below are copied for the same reason.
    auto components = _components;
    if (now) {
        for (auto& c : components) {
            c->RunAwake();
            c->RunEnable();
        }
    } else {
        for (auto& c : components)
            c->RunDisable();
    }
    auto children = _children;
    for (auto& child : children)
        child->UpdateActiveInHierarchy(now);
}

void GameObject::SetParent(GameObject* newParent) {
    // An object with neither parent nor scene passes this test when given a null parent, so it can
    // still be placed in the active scene.
    if (newParent == parent() && (newParent || !_scene.expired()))
        return;
    // Leaving the old list may drop the last other reference to this object.
    std::shared_ptr<GameObject> self = ptr();
    // Read before unlinking, since scenePtr finds the scene through the parents. An object moved
    // out to the root level thus stays in the scene it was in.
    std::shared_ptr<Scene> scene = scenePtr();
    LayoutVersion::Bump();
    if (GameObject* old = parent()) {
        old->RemoveChild(this);
    } else if (scene) {
        scene->RemoveRoot(this);
    }
    _parent.reset();
    _scene.reset();
    if (newParent) {
        _parent = newParent->ptr();
        newParent->_children.push_back(self);
        UpdateActiveInHierarchy(newParent->_activeInHierarchy);
    } else {
        if (!scene)
            scene = CurrentEngine().scenes().activeScene();
        scene->AddRoot(self);
        // A root has no parent to switch it off, so the parent state counts as active.
        UpdateActiveInHierarchy(true);
    }
}

void GameObject::RemoveChild(GameObject* child) {
    std::erase_if(_children, [child](const auto& c) { return c.get() == child; });
}

int GameObject::GetSiblingIndex() const {
    const std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (GameObject* p = parent())
        list = &p->_children;
    else if (auto s = _scene.lock())
        list = &s->_roots;
    if (!list)
        return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    std::vector<std::shared_ptr<GameObject>>* list = nullptr;
    if (GameObject* p = parent())
        list = &p->_children;
    else if (auto s = _scene.lock())
        list = &s->_roots;
    if (!list)
        return;
    auto it =
        std::find_if(list->begin(), list->end(), [this](const auto& c) { return c.get() == this; });
    if (it == list->end())
        return;
    std::shared_ptr<GameObject> self = *it;
    const auto from = it - list->begin();
    list->erase(it);
    // Clamped after the removal, so the size is one less. Moving A to 5 in [A, B, C] leaves [B,
    // C], clamps to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, self);
    if (index != from)
        LayoutVersion::Bump();
}

void GameObject::SetAsLastSibling() {
    // Any index past the end is clamped to it; this one is larger than a real list would reach.
    SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

GameObject* GameObject::Child(std::string_view name) const {
    for (const auto& c : _children)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

Scene* GameObject::scene() const {
    return scenePtr().get();
}

std::shared_ptr<Scene> GameObject::scenePtr() const {
    // Children do not hold a scene themselves, so the root is asked.
    const GameObject* root = this;
    while (GameObject* p = root->parent())
        root = p;
    return root->_scene.lock();
}

void GameObject::DontDestroyOnLoad() {
    if (parent()) {
        log::Warning("DontDestroyOnLoad only works for root objects: {}", name());
        return;
    }
    auto target = CurrentEngine().scenes().dontDestroyOnLoadScene();
    if (auto scene = _scene.lock()) {
        if (scene == target)
            return;
        scene->RemoveRoot(this);
    }
    target->AddRoot(ptr());
}

tasks::CancellationToken GameObject::DestroyCancellationToken() {
    return DestroyToken();
}

void GameObject::Destroy(const std::shared_ptr<GameObject>& object) {
    Destroy(object.get());
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed())
        return;
    // Holds the object through its own destruction, since unlinking may release the last owner.
    std::shared_ptr<GameObject> keep = object->ptr();
    std::shared_ptr<GameObject> parent = object->parentPtr();
    std::shared_ptr<Scene> scene = object->_scene.lock();
    LayoutVersion::Bump();
    object->DestroyRecursive();
    if (parent)
        parent->RemoveChild(object);
    else if (scene)
        scene->RemoveRoot(object);
    object->_scene.reset();
}

void GameObject::DestroyRecursive() {
    if (IsDestroyed())
        return;
    // Marked first, so a Destroy call from one of the hooks below returns at once and a component
    // attached there does not wake.
    MarkDestroyed();
    auto components = _components;
    // Two passes, so that OnDisable runs across the object before the first component is marked
    // destroyed and gets OnDestroy.
    for (auto& c : components)
        c->RunDisable();
    for (auto& c : components)
        c->RunDestroy();
    auto children = _children;
    // Children go after this object's own components, so a parent's OnDestroy can still find them
    // alive.
    for (auto& child : children)
        child->DestroyRecursive();
    // Set directly, as the components have already had their hooks.
    _activeInHierarchy = false;
    CancelDestroyToken();
    // Components keep their object alive while referenced; the object lets go
    // of them here, which breaks the reference cycle.
    _components.clear();
    _children.clear();
}

void GameObject::DestroyComponent(Component* component) {
    if (!component || component->IsDestroyed())
        return;
    // The erase below may drop the last owning reference while `component` is still compared.
    auto keep = std::static_pointer_cast<Component>(component->shared_from_this());
    LayoutVersion::Bump();
    // Runs before the erase, so OnDestroy still finds the component in its object's list.
    component->RunDestroy();
    if (GameObject* owner = component->gameObject())
        std::erase_if(owner->_components,
                      [component](const auto& c) { return c.get() == component; });
}

std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, GameObject* parent) {
    Engine& engine = CurrentEngine();
    // A parent outside any scene gives null here, and the active scene is used instead.
    std::shared_ptr<Scene> target = parent ? parent->scenePtr() : engine.scenes().activeScene();
    if (!target)
        target = engine.scenes().activeScene();
    engine.BeginBuild(target);
    std::shared_ptr<GameObject> root;
    try {
        root = GameObject::Create(prefab.name, parent);
        if (prefab.build)
            prefab.build(*root);
    } catch (...) {
        // Without this the build would stay on the stack and later components would queue and
        // never wake. Those attached before the exception are woken here.
        engine.EndBuild();
        throw;
    }
    engine.EndBuild();
    return root;
}

std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, Vector3 position,
                                        GameObject* parent) {
    auto root = Instantiate(prefab, parent);
    // The build has ended by now, so Awake and OnEnable have already run with the position the
    // prefab itself set.
    root->transform().SetPosition(position);
    return root;
}

}  // namespace gorvane::engine
