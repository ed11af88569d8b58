#pragma once
// Scenes: built by code registered under a name, loaded additively, unloaded
// as a whole.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::engine {

class Scene : public std::enable_shared_from_this<Scene> {
public:
    Scene(std::string name, int handle) : _name(std::move(name)), _handle(handle) {}
    const std::string& name() const { return _name; }
    int handle() const { return _handle; }
    bool isLoaded() const { return _loaded; }
    // Root objects in order.
    const std::vector<std::shared_ptr<GameObject>>& GetRootGameObjects() const { return _roots; }
    GameObject* FindRoot(std::string_view name) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;
    void AddRoot(const std::shared_ptr<GameObject>& object);
    void RemoveRoot(GameObject* object);

    std::string _name;
    int _handle;
    bool _loaded = false;
    std::vector<std::shared_ptr<GameObject>> _roots;
};

// A scene load or unload in progress: progress 0..1, done, and an awaitable.
class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    const std::shared_ptr<Scene>& scene() const { return _scene; }
    tasks::Task<void> Completion() const { return _completion; }

private:
    friend class SceneManager;
    float _progress = 0;
    bool _done = false;
    std::shared_ptr<Scene> _scene;
    tasks::Task<void> _completion;
    std::shared_ptr<tasks::detail::TaskState<void>> _state;
};

using SceneBuilder = std::function<void(Scene& scene)>;

class SceneManager {
public:
    // Registers the builder of a scene by name (replaces an earlier one).
    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;

    // Loads a copy of the scene additively. The scene is built at the next
    // frame; the operation completes then (it fails for an unknown name).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Builds and loads a scene now (the first scene of the client).
    std::shared_ptr<Scene> LoadSceneNow(const std::string& name);
    // Destroys the scene's objects now; the operation completes next frame.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::shared_ptr<Scene>& scene);

    // The first loaded copy of a scene by name, or null.
    std::shared_ptr<Scene> GetSceneByName(std::string_view name) const;
    const std::vector<std::shared_ptr<Scene>>& loadedScenes() const { return _loaded; }
    // Objects kept across loads live in this scene.
    const std::shared_ptr<Scene>& dontDestroyOnLoadScene();
    // Where new root objects go outside a scene build.
    std::shared_ptr<Scene> activeScene();
    void SetActiveScene(std::shared_ptr<Scene> scene) { _active = std::move(scene); }

    // Finds an object by path: "Root/Child/Grandchild" searched in every
    // loaded scene, or "SceneName:Root/Child" in that scene only.
    GameObject* FindObject(std::string_view path) const;

    void ProcessPending();
    void UnloadAll();

private:
    void Build(Scene& scene);
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> op;
        std::string name;
    };
    std::unordered_map<std::string, SceneBuilder> _builders;
    std::vector<std::shared_ptr<Scene>> _loaded;
    std::vector<PendingLoad> _pendingLoads;
    std::vector<std::shared_ptr<AsyncOperation>> _pendingUnloads;
    std::shared_ptr<Scene> _dontDestroy;
    std::shared_ptr<Scene> _active;
    int _nextHandle = 1;
};

}  // namespace gorvane::engine
