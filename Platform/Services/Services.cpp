/*
 * Keeps one installed locator and one installed bus in process-wide pointers, and does the
 * type-erased work behind both. A changed locator slot is stored first and then announced to a
 * copy of its listener list. A raise on the bus first claims its channel, which is refused under
 * another key's lock, skipped inside its own delivery, and otherwise marked as delivering. While
 * that mark stands, removals only flag listeners, and a separate compaction takes them out.
 * Teardown moves contents out of the containers before destroying them, because destructors may
 * call back in.
 */
#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Platform/Log/Log.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Services/TypeName.h"

namespace gorvane::services {

namespace {
// Neither pointer owns its object; the destructors clear them through Uninstall.
ServiceLocator* g_locator = nullptr;
EventBus* g_bus = nullptr;
// Handles are unique across buses, so a stale handle never names another
// bus's listener.
std::atomic<std::uint64_t> g_nextListenerId{0};
// Shared by locators and buses and incremented before use, so the first generation is 1 and 0 can
// stand for none.
std::atomic<std::uint64_t> g_nextGeneration{0};
}  // namespace

// With "a::B<c::D>", the first "::" moves start to 3, the one inside the brackets is at depth 1
// and ignored, and the result is "B<c::D>".
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is freed here once copied; after a
    // failure the pointer is null and free does nothing.
    std::free(demangled);
    // Drop namespaces outside any template argument list.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        if (name[i] == '>')
            --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    return name.substr(start);
}

// ---- locator ----------------------------------------------------------------

ServiceLocator::ServiceLocator() : _generation(++g_nextGeneration) {}
ServiceLocator::~ServiceLocator() {
    Uninstall();
}
ServiceLocator* ServiceLocator::Current() {
    return g_locator;
}
// Compares generations, not addresses, since a new locator may be allocated where a destroyed one
// stood.
ServiceLocator* ServiceLocator::IfCurrent(std::uint64_t generation) {
    return g_locator && g_locator->_generation == generation ? g_locator : nullptr;
}
void ServiceLocator::Install() {
    g_locator = this;
}
void ServiceLocator::Uninstall() {
    // Destroying a locator that has already been replaced must not uninstall its successor.
    if (g_locator == this)
        g_locator = nullptr;
}

void ServiceLocator::Set(std::type_index type, std::shared_ptr<void> service) {
    Slot& slot = _slots[type];
    // Registering the same pointer again, or clearing an empty slot, notifies nobody.
    if (slot.service == service)
        return;
    std::shared_ptr<void> old = std::move(slot.service);
    // Stored before the listeners run, so one that calls Get sees the new service, while `old`
    // keeps the replaced one alive until they have all returned.
    slot.service = service;
    // A listener may add or end listeners: the ones present now run, unless ended meanwhile.
    auto listeners = slot.listeners;
    for (auto& entry : listeners) {
        // Looked up afresh each round because a listener may call Reset, which destroys the slot
        // `slot` refers to; the new slot is then empty and the remaining listeners are skipped.
        const auto& now = _slots[type].listeners;
        const std::uint64_t id = entry.first;
        if (std::any_of(now.begin(), now.end(), [id](const auto& e) { return e.first == id; }))
            entry.second(old, service);
    }
}

void ServiceLocator::DropWatch(std::uint64_t id) {
    // The id does not tell its type, so every slot is searched; ids are unique within a locator.
    for (auto& [type, slot] : _slots) {
        std::erase_if(slot.listeners, [id](const auto& entry) { return entry.first == id; });
    }
}

void ServiceLocator::Reset() {
    // Services and listeners are destroyed from the local map, so a destructor that reaches this
    // locator finds it empty. Listeners are not told of the change.
    auto slots = std::move(_slots);
    _slots.clear();
    slots.clear();
}

// ---- bus --------------------------------------------------------------------

EventBus::EventBus() : _generation(++g_nextGeneration) {}
EventBus::~EventBus() {
    Uninstall();
}
EventBus* EventBus::Current() {
    return g_bus;
}
EventBus* EventBus::IfCurrent(std::uint64_t generation) {
    return g_bus && g_bus->_generation == generation ? g_bus : nullptr;
}
void EventBus::Install() {
    g_bus = this;
}
std::uint64_t EventBus::NextListenerId() {
    return ++g_nextListenerId;
}
void EventBus::Uninstall() {
    if (g_bus == this)
        g_bus = nullptr;
}

EventBus::Channel* EventBus::FindChannel(const std::type_info& type) {
    // A small cache indexed by the type_info address; colliding types overwrite each other. A
    // cached pointer is right only while its channel stays in place in `_channels`, so nothing
    // here erases channels.
    CachedChannel& cached =
        _recentChannels[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % _recentChannels.size()];
    if (cached.type == &type)
        return cached.channel;
    auto it = _channels.find(type);
    // A miss is not cached, so a channel created later is still found.
    if (it == _channels.end())
        return nullptr;
    cached = {&type, &it->second};
    return &it->second;
}

EventBus::Channel* EventBus::BeginDelivery(const std::type_info& type, const std::string& name,
                                           const EventKey* key, RaiseResult& result) {
    Channel* channel = FindChannel(type);
    if (!channel)
        return nullptr;
    // Checked before the listener list, so a raise with the wrong key is refused even when nobody
    // listens.
    if (channel->lockKey && channel->lockKey != key) {
        log::Warning("EventBus: refused to raise {}: the type is locked by its owner", name);
        result = RaiseResult::RefusedLocked;
        return nullptr;
    }
    if (channel->delivering) {
        log::Warning("EventBus: skipped raising {} from inside its own delivery", name);
        result = RaiseResult::SkippedReentrant;
        return nullptr;
    }
    // `result` is left as the caller set it when there is no channel or no listener.
    if (channel->listeners.empty())
        return nullptr;
    channel->delivering = true;
    return channel;
}

void EventBus::MarkRemoved(Channel& channel, Listener& listener) {
    // Erasing now would shift the elements under the running delivery. Callers pass only unflagged
    // listeners, which keeps the count exact for DropRemoved.
    listener.removed = true;
    ++channel.removedDuringDelivery;
}

void EventBus::DropRemoved(Channel& channel) {
    // The removed functions are destroyed after the list is whole again (their captures'
    // destructors may reach the bus).
    std::vector<Listener> removed;
    removed.reserve(channel.removedDuringDelivery);
    auto& listeners = channel.listeners;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // For A, B (removed), C: A stays, B moves out, and C moves from index 2 to 1, leaving kept
        // at 2. The comparison avoids moving an element onto itself.
        if (listeners[i].removed)
            removed.push_back(std::move(listeners[i]));
        else if (kept++ != i)
            listeners[kept - 1] = std::move(listeners[i]);
    }
    listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(kept), listeners.end());
    channel.removedDuringDelivery = 0;
}

bool EventBus::Remove(std::type_index type, std::uint64_t id) {
    auto it = _channels.find(type);
    if (it == _channels.end())
        return false;
    Channel& channel = it->second;
    auto& listeners = channel.listeners;
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [&](const Listener& l) { return l.id == id && !l.removed; });
    if (found == listeners.end())
        return false;
    if (channel.delivering) {
        MarkRemoved(channel, *found);
    } else {
        // Moved out first so that its function is destroyed after the erase, when the list is
        // consistent.
        Listener removed = std::move(*found);
        listeners.erase(found);
    }
    return true;
}

// During delivery `removed` receives nothing; the flagged listeners wait for DropRemoved.
void EventBus::TakeAll(Channel& channel, std::vector<Listener>& removed) {
    if (channel.delivering) {
        for (auto& listener : channel.listeners)
            if (!listener.removed)
                MarkRemoved(channel, listener);
        return;
    }
    for (auto& listener : channel.listeners)
        removed.push_back(std::move(listener));
    channel.listeners.clear();
}

bool EventBus::LockType(std::type_index type, const std::string& name, const EventKey* key) {
    // Creates the channel if needed, so a type can be locked before it has listeners. Locking
    // again with the same key succeeds.
    Channel& channel = _channels[type];
    if (channel.lockKey && channel.lockKey != key) {
        log::Warning("EventBus: {} is already locked by another owner", name);
        return false;
    }
    channel.lockKey = key;
    return true;
}

bool EventBus::UnlockType(std::type_index type, const std::string& name, const EventKey* key) {
    auto it = _channels.find(type);
    // Unlocking a type that is unknown or not locked counts as success, whatever the key.
    if (it == _channels.end() || it->second.lockKey == nullptr)
        return true;
    if (it->second.lockKey != key) {
        log::Warning("EventBus: refused to unlock {}: the key is not its owner's", name);
        return false;
    }
    it->second.lockKey = nullptr;
    return true;
}

void EventBus::Reset() {
    // Declared outside the loop so that captures are destroyed after the iteration, when their
    // destructors can no longer disturb it. The channels themselves remain.
    std::vector<Listener> removed;
    for (auto& [type, channel] : _channels) {
        TakeAll(channel, removed);
        channel.lockKey = nullptr;
    }
}

void ListenerSet::RemoveAll() {
    // Emptied before the subscriptions are destroyed, so code that runs as they end sees an empty
    // set.
    auto subscriptions = std::move(_subscriptions);
    _subscriptions.clear();
}

}  // namespace gorvane::services
