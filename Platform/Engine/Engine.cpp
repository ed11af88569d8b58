#include "Platform/Engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "Platform/Log/Log.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::engine {

namespace {
Engine* g_engine = nullptr;
std::atomic<std::int64_t> g_nextInstanceId{1};
}  // namespace

struct Object::Extras {
    std::string name;
    std::unique_ptr<tasks::CancellationTokenSource> destroySource;
    std::vector<services::Subscription> kept;
};

Object::Object() : _instanceId(g_nextInstanceId++) {}
Object::~Object() = default;

const std::string& Object::name() const {
    static const std::string noName;
    return _extras ? _extras->name : noName;
}

void Object::SetName(std::string name) {
    if (!_extras) {
        if (name.empty())
            return;
        _extras = std::make_unique<Extras>();
    }
    _extras->name = std::move(name);
}

tasks::CancellationToken Object::DestroyToken() {
    if (!_extras)
        _extras = std::make_unique<Extras>();
    if (!_extras->destroySource) {
        _extras->destroySource = std::make_unique<tasks::CancellationTokenSource>();
        if (IsDestroyed())
            _extras->destroySource->Cancel();
    }
    return _extras->destroySource->Token();
}

void Object::CancelDestroyToken() {
    if (_extras && _extras->destroySource)
        _extras->destroySource->Cancel();
}

void Object::Hold(services::Subscription subscription) {
    if (!_extras)
        _extras = std::make_unique<Extras>();
    _extras->kept.push_back(std::move(subscription));
}

Engine& CurrentEngine() {
    if (!g_engine)
        throw std::logic_error("No engine is running: create a world first");
    return *g_engine;
}

// ---- transform --------------------------------------------------------------

GameObject* Transform::parent() const {
    return _owner.parent();
}

Vector3 Transform::lossyScale() const {
    Vector3 scale = localScale;
    for (GameObject* p = _owner.parent(); p; p = p->parent())
        scale = Scale(scale, p->transform().localScale);
    return scale;
}

Vector3 Transform::position() const {
    GameObject* p = _owner.parent();
    if (!p)
        return localPosition;
    return p->transform().position() + Scale(localPosition, p->transform().lossyScale());
}

void Transform::SetPosition(Vector3 world) {
    GameObject* p = _owner.parent();
    if (!p) {
        localPosition = world;
        return;
    }
    const Vector3 origin = p->transform().position();
    const Vector3 scale = p->transform().lossyScale();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition = {div(world.x - origin.x, scale.x), div(world.y - origin.y, scale.y),
                     div(world.z - origin.z, scale.z)};
}

GameObject* Transform::Find(std::string_view path) const {
    const GameObject* current = &_owner;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        current = current->Child(part);
        if (!current)
            return nullptr;
    }
    return const_cast<GameObject*>(current);
}

// ---- component --------------------------------------------------------------

Transform& Component::transform() const {
    return _gameObject->transform();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    LayoutVersion::Bump();
    if (enabled)
        RunEnable();
    else
        RunDisable();
}

tasks::CancellationToken Component::DestroyCancellationToken() {
    return DestroyToken();
}

void Component::RunAwake() {
    if (_awoken || _awakePending || IsDestroyed())
        return;
    _awoken = true;
    Awake();
}

void Component::RunEnable() {
    if (!_awoken || _enabledHookRan || !_enabled || IsDestroyed() || !_gameObject ||
        !_gameObject->activeInHierarchy())
        return;
    _enabledHookRan = true;
    Engine& engine = CurrentEngine();
    if (_wantsUpdate)
        engine.AddUpdating(this);
    if (!_started)
        engine.QueueStart(std::static_pointer_cast<Component>(shared_from_this()));
    OnEnable();
}

void Component::RunDisable() {
    if (!_enabledHookRan)
        return;
    _enabledHookRan = false;
    if (g_engine)
        g_engine->RemoveUpdating(this);
    OnDisable();
}

void Component::RunDestroy() {
    if (IsDestroyed())
        return;
    RunDisable();
    const bool awoken = _awoken;
    MarkDestroyed();
    if (awoken)
        OnDestroy();
    CancelDestroyToken();
}

// ---- game object ------------------------------------------------------------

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
        object->_activeInHierarchy = parent->_activeInHierarchy;
        LayoutVersion::Bump();
    } else {
        Engine& engine = CurrentEngine();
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
    if (engine.IsBuilding()) {
        engine.QueueAwake(component);
        return;
    }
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
    UpdateActiveInHierarchy(p ? p->_activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && _activeSelf && !IsDestroyed();
    if (now == _activeInHierarchy)
        return;
    _activeInHierarchy = now;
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
    if (newParent == parent() && (newParent || !_scene.expired()))
        return;
    std::shared_ptr<GameObject> self = ptr();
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
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, self);
    if (index != from)
        LayoutVersion::Bump();
}

void GameObject::SetAsLastSibling() {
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
    MarkDestroyed();
    auto components = _components;
    for (auto& c : components)
        c->RunDisable();
    for (auto& c : components)
        c->RunDestroy();
    auto children = _children;
    for (auto& child : children)
        child->DestroyRecursive();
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
    auto keep = std::static_pointer_cast<Component>(component->shared_from_this());
    LayoutVersion::Bump();
    component->RunDestroy();
    if (GameObject* owner = component->gameObject())
        std::erase_if(owner->_components,
                      [component](const auto& c) { return c.get() == component; });
}

std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, GameObject* parent) {
    Engine& engine = CurrentEngine();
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
        engine.EndBuild();
        throw;
    }
    engine.EndBuild();
    return root;
}

std::shared_ptr<GameObject> Instantiate(const Prefab& prefab, Vector3 position,
                                        GameObject* parent) {
    auto root = Instantiate(prefab, parent);
    root->transform().SetPosition(position);
    return root;
}

// ---- scenes -----------------------------------------------------------------

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : _roots)
        if (r->name() == name)
            return r.get();
    return nullptr;
}

void Scene::AddRoot(const std::shared_ptr<GameObject>& object) {
    object->_scene = weak_from_this();
    object->_parent.reset();
    _roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
    std::erase_if(_roots, [object](const auto& r) { return r.get() == object; });
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
    _builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const {
    return _builders.find(std::string(name)) != _builders.end();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->_state = std::make_shared<tasks::detail::TaskState<void>>();
    op->_completion = tasks::Task<void>(op->_state);
    _pendingLoads.push_back({op, name});
    return op;
}

void SceneManager::Build(Scene& scene) {
    Engine& engine = CurrentEngine();
    auto it = _builders.find(scene.name());
    engine.BeginBuild(scene.shared_from_this());
    try {
        it->second(scene);
    } catch (...) {
        engine.EndBuild();
        throw;
    }
    engine.EndBuild();
}

std::shared_ptr<Scene> SceneManager::LoadSceneNow(const std::string& name) {
    if (!IsRegistered(name))
        throw std::runtime_error("Scene '" + name + "' is not registered");
    auto scene = std::make_shared<Scene>(name, _nextHandle++);
    scene->_loaded = true;
    _loaded.push_back(scene);
    Build(*scene);
    return scene;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(
    const std::shared_ptr<Scene>& scene) {
    auto op = std::make_shared<AsyncOperation>();
    op->_state = std::make_shared<tasks::detail::TaskState<void>>();
    op->_completion = tasks::Task<void>(op->_state);
    op->_scene = scene;
    if (scene && scene->_loaded) {
        scene->_loaded = false;
        std::erase(_loaded, scene);
        if (_active == scene)
            _active.reset();
        auto roots = scene->_roots;
        for (auto& root : roots)
            GameObject::Destroy(root);
        scene->_roots.clear();
    }
    _pendingUnloads.push_back(op);
    return op;
}

void SceneManager::ProcessPending() {
    if (!_pendingLoads.empty()) {
        auto loads = std::move(_pendingLoads);
        _pendingLoads.clear();
        for (auto& load : loads) {
            if (!IsRegistered(load.name)) {
                log::Error("Scene '{}' couldn't be loaded because it is not registered", load.name);
                load.op->_state->error = std::make_exception_ptr(
                    std::runtime_error("Scene '" + load.name + "' is not registered"));
                load.op->_done = true;
                load.op->_state->Complete();
                continue;
            }
            auto scene = std::make_shared<Scene>(load.name, _nextHandle++);
            scene->_loaded = true;
            _loaded.push_back(scene);
            load.op->_scene = scene;
            try {
                Build(*scene);
            } catch (...) {
                load.op->_state->error = std::current_exception();
            }
            load.op->_progress = 1;
            load.op->_done = true;
            load.op->_state->Complete();
        }
    }
    if (!_pendingUnloads.empty()) {
        auto unloads = std::move(_pendingUnloads);
        _pendingUnloads.clear();
        for (auto& op : unloads) {
            op->_progress = 1;
            op->_done = true;
            op->_state->Complete();
        }
    }
}

std::shared_ptr<Scene> SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : _loaded)
        if (s->name() == name)
            return s;
    return nullptr;
}

const std::shared_ptr<Scene>& SceneManager::dontDestroyOnLoadScene() {
    if (!_dontDestroy) {
        _dontDestroy = std::make_shared<Scene>("DontDestroyOnLoad", _nextHandle++);
        _dontDestroy->_loaded = true;
    }
    return _dontDestroy;
}

std::shared_ptr<Scene> SceneManager::activeScene() {
    if (_active && _active->_loaded)
        return _active;
    if (!_loaded.empty())
        return _loaded.front();
    auto scene = std::make_shared<Scene>("Untitled", _nextHandle++);
    scene->_loaded = true;
    _loaded.push_back(scene);
    _active = scene;
    return scene;
}

GameObject* SceneManager::FindObject(std::string_view path) const {
    std::string_view sceneName;
    if (const auto colon = path.find(':'); colon != std::string_view::npos) {
        sceneName = path.substr(0, colon);
        path = path.substr(colon + 1);
    }
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto search = [&](const Scene& scene) -> GameObject* {
        for (const auto& root : scene.GetRootGameObjects()) {
            if (root->name() != rootName)
                continue;
            if (GameObject* found = root->transform().Find(rest))
                return found;
        }
        return nullptr;
    };
    for (const auto& scene : _loaded) {
        if (!sceneName.empty() && scene->name() != sceneName)
            continue;
        if (GameObject* found = search(*scene))
            return found;
    }
    if (_dontDestroy && (sceneName.empty() || sceneName == _dontDestroy->name()))
        return search(*_dontDestroy);
    return nullptr;
}

void SceneManager::UnloadAll() {
    auto loaded = _loaded;
    for (auto& s : loaded)
        UnloadSceneAsync(s);
    if (_dontDestroy) {
        auto roots = _dontDestroy->_roots;
        for (auto& r : roots)
            GameObject::Destroy(r);
        _dontDestroy->_roots.clear();
    }
    _pendingLoads.clear();
    _pendingUnloads.clear();
}

// ---- engine -----------------------------------------------------------------

Engine::Engine(tasks::Scheduler& scheduler) : _scheduler(scheduler) {}
Engine::~Engine() {
    Uninstall();
}
Engine* Engine::Current() {
    return g_engine;
}
void Engine::Install() {
    g_engine = this;
}
void Engine::Uninstall() {
    if (g_engine == this)
        g_engine = nullptr;
}

void Engine::AddStartup(StartupPhase phase, std::function<void()> setup) {
    _startups.emplace_back(phase, std::move(setup));
}

void Engine::Boot(const std::string& firstScene) {
    auto runPhase = [this](StartupPhase phase) {
        for (auto& [p, setup] : _startups)
            if (p == phase)
                setup();
    };
    runPhase(StartupPhase::SubsystemRegistration);
    runPhase(StartupPhase::AfterAssembliesLoaded);
    auto scene = _scenes.LoadSceneNow(firstScene);
    _scenes.SetActiveScene(scene);
    runPhase(StartupPhase::AfterSceneLoad);
}

void Engine::Frame(float deltaSeconds) {
    _time.frameCount++;
    _time.unscaledDeltaTime = deltaSeconds;
    _time.deltaTime = deltaSeconds * _time.timeScale;
    _time.time += _time.deltaTime;
    _time.unscaledTime += deltaSeconds;
    _time.realtimeSinceStartup += deltaSeconds;
    _keyboard.BeginFrame();

    _scheduler.BeginFrame(_time.time, _time.realtimeSinceStartup, _time.frameCount);
    _scenes.ProcessPending();
    RunStarts();

    _iteratingUpdates = true;
    const std::size_t count = _updating.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updating[i];
        if (!c || !c->_started)
            continue;
        c->Update(_time.deltaTime);
    }
    _iteratingUpdates = false;
    if (_updatingHasHoles) {
        std::size_t out = 0;
        for (Component* c : _updating) {
            if (!c)
                continue;
            c->_updateIndex = static_cast<std::int32_t>(out);
            _updating[out++] = c;
        }
        _updating.resize(out);
        _updatingHasHoles = false;
    }
    _scheduler.EndFrame();
}

void Engine::RunStarts() {
    if (_pendingStart.empty())
        return;
    auto pending = std::move(_pendingStart);
    _pendingStart.clear();
    for (auto& weak : pending) {
        auto c = weak.lock();
        if (!c || c->IsDestroyed() || c->_started || !c->_enabledHookRan)
            continue;
        c->_started = true;
        c->Start();
    }
}

void Engine::QueueAwake(const std::shared_ptr<Component>& component) {
    component->_awakePending = true;
    _buildStack.back().awaiting.push_back(component);
}

void Engine::QueueStart(const std::shared_ptr<Component>& component) {
    _pendingStart.push_back(component);
}

void Engine::AddUpdating(Component* component) {
    if (component->_updateIndex >= 0)
        return;
    component->_updateIndex = static_cast<std::int32_t>(_updating.size());
    _updating.push_back(component);
}

void Engine::RemoveUpdating(Component* component) {
    if (component->_updateIndex < 0)
        return;
    _updating[static_cast<std::size_t>(component->_updateIndex)] = nullptr;
    component->_updateIndex = -1;
    _updatingHasHoles = true;
}

void Engine::BeginBuild(std::shared_ptr<Scene> target) {
    _buildStack.push_back({std::move(target), {}});
}

std::shared_ptr<Scene> Engine::BuildTarget() const {
    return _buildStack.back().target;
}

void Engine::EndBuild() {
    Build build = std::move(_buildStack.back());
    _buildStack.pop_back();
    for (auto& weak : build.awaiting) {
        auto c = weak.lock();
        if (!c)
            continue;
        c->_awakePending = false;
        if (c->IsDestroyed() || !c->gameObject() || !c->gameObject()->activeInHierarchy())
            continue;
        c->RunAwake();
        c->RunEnable();
    }
}

void Engine::DestroyAll() {
    _scenes.UnloadAll();
}

}  // namespace gorvane::engine
