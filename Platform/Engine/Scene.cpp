/*
 * Keeps the registered scene builders and the list of loaded scenes, and runs loading and
 * unloading. An asynchronous load just queues a request; ProcessPending later builds the scene and
 * completes the operation. An asynchronous unload destroys the objects at once and leaves only the
 * completion to ProcessPending. The scene for objects that outlive unloading is kept apart from
 * the loaded list, so lookups and teardown handle it separately.
 */
#include "Platform/Engine/Scene.h"

#include <stdexcept>

#include "Platform/Engine/Engine.h"
#include "Platform/Log/Log.h"

namespace gorvane::engine {

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : _roots)
        if (r->name() == name)
            return r.get();
    return nullptr;
}

// The scene must be owned by a shared_ptr, or weak_from_this gives an empty pointer. Taking the
// object out of a former parent's child list is left to the caller.
void Scene::AddRoot(const std::shared_ptr<GameObject>& object) {
    object->_scene = weak_from_this();
    object->_parent.reset();
    _roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
    std::erase_if(_roots, [object](const auto& r) { return r.get() == object; });
}

// Registering a name again replaces its builder.
void SceneManager::Register(std::string name, SceneBuilder builder) {
    _builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const {
    return _builders.find(std::string(name)) != _builders.end();
}

// The name isn't checked here: an unregistered one surfaces as the operation's error in
// ProcessPending. The completion task shares _state, so completing that state finishes the task.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->_state = std::make_shared<tasks::detail::TaskState<void>>();
    op->_completion = tasks::Task<void>(op->_state);
    _pendingLoads.push_back({op, name});
    return op;
}

// The scene's name must be registered, since the iterator is used unchecked; both callers test it
// first. Objects created between BeginBuild and EndBuild go into this scene, so EndBuild has to
// run when the builder throws too.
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
        // Cleared before the roots are destroyed, so a second unload of the same scene skips this
        // block and activeScene no longer picks it.
        scene->_loaded = false;
        std::erase(_loaded, scene);
        if (_active == scene)
            _active.reset();
        // Iterates over a copy, which keeps the roots alive and the loop valid if destroying one
        // changes _roots.
        auto roots = scene->_roots;
        for (auto& root : roots)
            GameObject::Destroy(root);
        scene->_roots.clear();
    }
    // A null or already unloaded scene still gets an operation that completes normally.
    _pendingUnloads.push_back(op);
    return op;
}

void SceneManager::ProcessPending() {
    if (!_pendingLoads.empty()) {
        // The queue is moved out first, so a load requested by a builder waits for the next call
        // instead of changing the list being walked.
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
                // A throwing builder fails its own operation, and the remaining loads still run.
                load.op->_state->error = std::current_exception();
            }
            // The result fields are set before Complete, so whoever resumes on completion sees a
            // finished operation.
            load.op->_progress = 1;
            load.op->_done = true;
            load.op->_state->Complete();
        }
    }
    // Checked after the loads, so an unload requested by a builder above completes in this same
    // call.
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

// Made on first use and never added to _loaded, so GetSceneByName doesn't find it.
const std::shared_ptr<Scene>& SceneManager::dontDestroyOnLoadScene() {
    if (!_dontDestroy) {
        _dontDestroy = std::make_shared<Scene>("DontDestroyOnLoad", _nextHandle++);
        _dontDestroy->_loaded = true;
    }
    return _dontDestroy;
}

// Falls back to the first loaded scene without storing it as active. With nothing loaded it
// creates an empty scene, so the result is never null.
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

// "Main:/Panel/Button" splits into scene "Main", root "Panel" and rest "Button". Without a scene
// name the loaded scenes are searched in load order, then the persistent one. The first colon
// always ends the scene part, so an object name containing one needs a scene prefix or a leading
// colon.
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
            // Roots may share a name, so a failed descent moves on to the next match.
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
    // Copied because UnloadSceneAsync erases each scene from _loaded.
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

}  // namespace gorvane::engine
