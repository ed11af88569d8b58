#pragma once
// The engine runtime: frames, time, scenes, application and screen facts, and
// the client's start-up phases.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Keyboard.h"
#include "Platform/Engine/Scene.h"

namespace gorvane::tasks {
class Scheduler;
}

namespace gorvane::engine {

// Time as of the start of the current frame.
struct Time {
    float deltaTime = 0;          // scaled, seconds
    float unscaledDeltaTime = 0;  // seconds
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    std::int64_t frameCount = 0;
    float timeScale = 1;
    // Wall-clock UTC at start; UtcNow advances with the real-time clock.
    std::chrono::system_clock::time_point startUtc = std::chrono::system_clock::now();
    std::chrono::system_clock::time_point UtcNow() const {
        return startUtc + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(realtimeSinceStartup));
    }
};

struct ApplicationInfo {
    bool isEditor = false;
    std::string version = "0.1.0";
    std::string platform = "LinuxPlayer";
    bool isDebugBuild = true;
    std::vector<std::string> openedUrls;  // OpenURL is recorded when headless
    bool quitRequested = false;
    void OpenURL(std::string url) { openedUrls.push_back(std::move(url)); }
    void Quit() { quitRequested = true; }
};

struct Resolution {
    int width = 1920;
    int height = 1080;
    int refreshRate = 60;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

struct ScreenInfo {
    int width = 1920;
    int height = 1080;
    bool fullScreen = false;
    std::vector<Resolution> resolutions{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
    void SetResolution(int w, int h, bool full) {
        width = w;
        height = h;
        fullScreen = full;
    }
    float aspect() const { return height ? static_cast<float>(width) / height : 1.0f; }
};

struct QualitySettings {
    // The graphics quality levels, lowest first; a level is its index.
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 2;
};

// The engine's load phases at which the client's static set-ups run.
enum class StartupPhase {
    SubsystemRegistration = 4,
    AfterAssembliesLoaded = 2,
    AfterSceneLoad = 0,
};

class Engine {
public:
    explicit Engine(tasks::Scheduler& scheduler);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    void Install();
    void Uninstall();

    // Runs one frame with `deltaSeconds` of unscaled time.
    void Frame(float deltaSeconds);

    // Start-up: phase 1 and 2 set-ups, the first scene built at once (its
    // objects set up), then the after-scene-load set-ups. Frames follow.
    void AddStartup(StartupPhase phase, std::function<void()> setup);
    void Boot(const std::string& firstScene);

    const Time& time() const { return _time; }
    void SetTimeScale(float scale) { _time.timeScale = scale; }
    // The wall-clock UTC time at start (tests set a known date).
    void SetStartUtc(std::chrono::system_clock::time_point utc) { _time.startUtc = utc; }
    ApplicationInfo& application() { return _application; }
    ScreenInfo& screen() { return _screen; }
    QualitySettings& quality() { return _quality; }
    // Keys held, and gone down or up this frame (fed by the front end).
    Keyboard& keyboard() { return _keyboard; }
    SceneManager& scenes() { return _scenes; }
    tasks::Scheduler& scheduler() { return _scheduler; }

    // While a scene or prefab is being built, new components wait to wake
    // until the build ends, so their fields are wired first.
    void BeginBuild(std::shared_ptr<Scene> target);
    void EndBuild();
    bool IsBuilding() const { return !_buildStack.empty(); }
    std::shared_ptr<Scene> BuildTarget() const;

    // Destroys every object of every scene (a world's teardown).
    void DestroyAll();

    std::size_t UpdatingCount() const { return _updating.size(); }

private:
    friend class Component;
    friend class GameObject;
    void QueueAwake(const std::shared_ptr<Component>& component);
    void AddUpdating(Component* component);
    void RemoveUpdating(Component* component);
    void QueueStart(const std::shared_ptr<Component>& component);
    void RunStarts();

    tasks::Scheduler& _scheduler;
    Time _time;
    ApplicationInfo _application;
    ScreenInfo _screen;
    QualitySettings _quality;
    Keyboard _keyboard;
    SceneManager _scenes;
    std::vector<std::pair<StartupPhase, std::function<void()>>> _startups;

    struct Build {
        std::shared_ptr<Scene> target;
        std::vector<std::weak_ptr<Component>> awaiting;
    };
    std::vector<Build> _buildStack;
    std::vector<Component*> _updating;
    bool _iteratingUpdates = false;
    bool _updatingHasHoles = false;
    std::vector<std::weak_ptr<Component>> _pendingStart;
};

// The running engine; throws std::logic_error outside a world.
Engine& CurrentEngine();
inline const Time& CurrentTime() {
    return CurrentEngine().time();
}

}  // namespace gorvane::engine
