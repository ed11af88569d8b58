/*
 * Runs the frame loop and decides when component hooks fire. Frame advances the clocks, lets the
 * scheduler and the scenes work, runs the queued Start calls and then the updates. BeginBuild and
 * EndBuild form a stack that holds back waking while objects are put together. Components enter
 * and leave the update list through RunEnable and RunDisable, and the list holds raw pointers, so
 * a component must leave it before it is freed.
 */
#include "Platform/Engine/Engine.h"

#include <stdexcept>

#include "Platform/Tasks/Scheduler.h"

namespace gorvane::engine {

namespace {
Engine* g_engine = nullptr;
}  // namespace

Engine& CurrentEngine() {
    if (!g_engine)
        throw std::logic_error("No engine is running: create a world first");
    return *g_engine;
}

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
    // If another engine has been installed since, it stays current.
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
    // Loaded at once rather than queued, so the AfterSceneLoad set-ups find the scene's objects in
    // place.
    auto scene = _scenes.LoadSceneNow(firstScene);
    _scenes.SetActiveScene(scene);
    runPhase(StartupPhase::AfterSceneLoad);
}

void Engine::Frame(float deltaSeconds) {
    _time.frameCount++;
    _time.unscaledDeltaTime = deltaSeconds;
    // With a scale of 0.5, a 0.02 s frame adds 0.01 s to `time` and 0.02 s to the unscaled clocks;
    // a scale of 0 stops only the scaled ones.
    _time.deltaTime = deltaSeconds * _time.timeScale;
    _time.time += _time.deltaTime;
    _time.unscaledTime += deltaSeconds;
    _time.realtimeSinceStartup += deltaSeconds;
    _keyboard.BeginFrame();

    _scheduler.BeginFrame(_time.time, _time.realtimeSinceStartup, _time.frameCount);
    _scenes.ProcessPending();
    RunStarts();

    _iteratingUpdates = true;
    // The count is fixed before the loop, so components enabled by an Update are appended beyond
    // it and wait for the next frame. Access is by index because such an append can reallocate the
    // list.
    const std::size_t count = _updating.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = _updating[i];
        // A null is a component removed since the last compaction. One that has not started is
        // passed over until RunStarts has handled it.
        if (!c || !c->_started)
            continue;
        c->Update(_time.deltaTime);
    }
    _iteratingUpdates = false;
    if (_updatingHasHoles) {
        // Closes the gaps in order and renumbers: [A, null, C] becomes [A, C], with C's index
        // going from 2 to 1.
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
    // Taken out first, so components queued by a Start call run in the next frame instead of
    // growing the list being walked.
    auto pending = std::move(_pendingStart);
    _pendingStart.clear();
    for (auto& weak : pending) {
        auto c = weak.lock();
        // A component switched off and on before its start is queued twice; `_started` stops the
        // second entry. One that is now disabled is dropped, and RunEnable queues it again later.
        if (!c || c->IsDestroyed() || c->_started || !c->_enabledHookRan)
            continue;
        c->_started = true;
        c->Start();
    }
}

void Engine::QueueAwake(const std::shared_ptr<Component>& component) {
    // While this is set RunAwake returns early, so activating the object during the build cannot
    // wake the component too soon.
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
    // Nulled rather than erased, so the indices of the others stay valid and a running update loop
    // skips nothing.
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
    // Popped before waking, so components added by an Awake wake at once, or join the outer build
    // if one is open.
    Build build = std::move(_buildStack.back());
    _buildStack.pop_back();
    for (auto& weak : build.awaiting) {
        auto c = weak.lock();
        if (!c)
            continue;
        c->_awakePending = false;
        // Components on an inactive object stay asleep until UpdateActiveInHierarchy turns it on.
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
