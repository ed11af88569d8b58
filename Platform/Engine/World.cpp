/*
 * Installs a world's parts as the current ones, then at teardown empties them before uninstalling
 * any.
 */
#include "Platform/Engine/World.h"

#include "Platform/Tasks/Task.h"

namespace gorvane::engine {

World::World() {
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
    // Set before the work, so a call made during teardown returns at once.
    _tornDown = true;
    _engine.DestroyAll();
    _scheduler.Close();
    tasks::DestroySuspendedFrames();
    _locator.Reset();
    _bus.Reset();
    _context.Clear();
    _engine.Uninstall();
    _bus.Uninstall();
    _locator.Uninstall();
    _scheduler.Uninstall();
}

}  // namespace gorvane::engine
