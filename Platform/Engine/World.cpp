#include "Platform/Engine/World.h"

#include <map>
#include <utility>

#include "Platform/Tasks/Task.h"

namespace gorvane::engine {

namespace {
std::map<std::string, std::function<void()>>& ResetHooks() {
    static std::map<std::string, std::function<void()>> hooks;
    return hooks;
}
void RunResetHooks() {
    auto hooks = ResetHooks();  // a hook may register another
    for (auto& [name, reset] : hooks)
        reset();
}
}  // namespace

void World::ResetWithEveryWorld(const std::string& name, std::function<void()> reset) {
    ResetHooks()[name] = std::move(reset);
}

World::World() {
    RunResetHooks();
    _context.Install();
    _scheduler.Install();
    _locator.Install();
    _bus.Install();
    _engine.Install();
}

World::~World() {
    Teardown();
}

void World::Teardown() {
    if (_tornDown)
        return;
    _tornDown = true;
    _engine.DestroyAll();
    _scheduler.Close();
    tasks::DestroySuspendedFrames();
    _locator.Reset();
    _bus.Reset();
    _context.Clear();
    RunResetHooks();
    _engine.Uninstall();
    _bus.Uninstall();
    _locator.Uninstall();
    _scheduler.Uninstall();
}

}  // namespace gorvane::engine
