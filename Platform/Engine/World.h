#pragma once
// A running world: the scheduler, service locator, event bus and engine that
// the client (or one test) runs on, and its context (the state it owns besides
// them). Constructing it installs them as the current ones; destroying it tears
// everything down in a safe order.
#include "Platform/Context/WorldContext.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"

namespace gorvane::engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    tasks::Scheduler& scheduler() { return _scheduler; }
    services::ServiceLocator& locator() { return _locator; }
    services::EventBus& bus() { return _bus; }
    Engine& engine() { return _engine; }
    // The world's own state: typed slots destroyed with the world, so nothing
    // passes from one world to the next.
    context::WorldContext& context() { return _context; }

    void Frame(float deltaSeconds) { _engine.Frame(deltaSeconds); }

    // Destroys every scene object, closes the scheduler (posted work is
    // dropped, later posts refused), destroys every suspended task, then the
    // locator's and bus's entries, then the context's slots (newest first). Run
    // by the destructor; safe to call twice.
    void Teardown();

private:
    // First: installed first, destroyed last.
    context::WorldContext _context;
    tasks::Scheduler _scheduler;
    services::ServiceLocator _locator;
    services::EventBus _bus;
    Engine _engine{_scheduler};
    bool _tornDown = false;
};

}  // namespace gorvane::engine
