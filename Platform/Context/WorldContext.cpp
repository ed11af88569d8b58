/*
 * Keeps a process-wide pointer to the installed context and tears its slots down. The destructor
 * clears the slots before it uninstalls, so a slot's destructor can still reach the context
 * through Current().
 */
#include "Platform/Context/WorldContext.h"

#include <atomic>
#include <stdexcept>

namespace gorvane::context {

namespace {
// The installed context, like the installed scheduler, locator and bus.
std::atomic<WorldContext*> g_current{nullptr};

void DeleteNothing(void*) {}
}  // namespace

WorldContext::~WorldContext() {
    Clear();
    Uninstall();
}

WorldContext* WorldContext::Current() {
    return g_current.load(std::memory_order_acquire);
}

WorldContext& WorldContext::Running() {
    if (WorldContext* current = Current())
        return *current;
    throw std::logic_error("the world's state was asked for outside a world");
}

void WorldContext::Install() {
    g_current.store(this, std::memory_order_release);
}

void WorldContext::Uninstall() {
    WorldContext* expected = this;
    // Clears the pointer only if it still names this context, so a context installed later stays
    // in place.
    g_current.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void* WorldContext::FindLocked(std::type_index type) const {
    for (const Slot& slot : _slots)
        if (slot.type == type)
            return slot.object.get();
    return nullptr;
}

void WorldContext::Clear() {
    for (;;) {
        Holder last(nullptr, &DeleteNothing);
        {
            // Held only to take one slot out, because a destructor that calls Find or GetOrEmplace
            // locks this mutex again. A slot added that way is removed by a later pass.
            std::lock_guard lock(_mutex);
            if (_slots.empty())
                return;
            last = std::move(_slots.back().object);
            _slots.pop_back();
        }
        // `last` is destroyed here, outside the lock.
    }
}

}  // namespace gorvane::context
