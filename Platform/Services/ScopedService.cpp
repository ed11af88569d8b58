/*
 * Runs a service's teardown, from Dispose or the destructor, through Release, which ends
 * connections, then locks, then the other releases. Each list is moved out before it is worked
 * through, so a second pass repeats nothing.
 */
#include "Platform/Services/ScopedService.h"

namespace gorvane::services {

ScopeCore::ScopeCore() : _mainThread(tasks::Scheduler::CurrentHandle()) {
    if (EventBus* bus = EventBus::Current())
        _busGeneration = bus->Generation();
    if (ServiceLocator* locator = ServiceLocator::Current())
        _locatorGeneration = locator->Generation();
}

ScopeCore::~ScopeCore() {
    Release();
}

void ScopeCore::Dispose() {
    if (_disposed)
        return;
    // Set first, so a Dispose call made from OnScopeEnd returns at once.
    _disposed = true;
    _tasks.Cancel();
    OnScopeEnd();
    Release();
}

void ScopeCore::DisconnectAll() {
    // Moved out first: a disconnection may reach back into the service.
    auto connections = std::move(_connections);
    _connections.clear();
    connections.clear();
}

void ScopeCore::Release() {
    DisconnectAll();
    ReleaseLocks();
    auto releases = std::move(_releases);
    _releases.clear();
    for (auto it = releases.rbegin(); it != releases.rend(); ++it)
        (*it)();
}

void ScopeCore::ReleaseLocks() {
    // After an early call the emptied list keeps Release from unlocking twice.
    auto locks = std::move(_locks);
    _locks.clear();
    for (auto it = locks.rbegin(); it != locks.rend(); ++it)
        (*it)();
}

}  // namespace gorvane::services
