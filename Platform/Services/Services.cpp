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
ServiceLocator* g_locator = nullptr;
EventBus* g_bus = nullptr;
// Handles are unique across buses, so a stale handle never names another
// bus's listener.
std::atomic<std::uint64_t> g_nextListenerId{0};
std::atomic<std::uint64_t> g_nextGeneration{0};
}  // namespace

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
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
ServiceLocator* ServiceLocator::IfCurrent(std::uint64_t generation) {
    return g_locator && g_locator->_generation == generation ? g_locator : nullptr;
}
void ServiceLocator::Install() {
    g_locator = this;
}
void ServiceLocator::Uninstall() {
    if (g_locator == this)
        g_locator = nullptr;
}

void ServiceLocator::Set(std::type_index type, std::shared_ptr<void> service) {
    Slot& slot = _slots[type];
    if (slot.service == service)
        return;
    std::shared_ptr<void> old = std::move(slot.service);
    slot.service = service;
    auto listeners = slot.listeners;  // a listener may add or remove listeners
    for (auto& [id, listener] : listeners)
        listener(old, service);
}

void ServiceLocator::Unlisten(ListenerId id) {
    for (auto& [type, slot] : _slots) {
        std::erase_if(slot.listeners, [id](const auto& entry) { return entry.first == id; });
    }
}

void ServiceLocator::Reset() {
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

RaiseResult EventBus::Raise(std::type_index type, const std::string& name, const void* event,
                            const EventKey* key) {
    auto it = _channels.find(type);
    if (it == _channels.end())
        return RaiseResult::Delivered;
    Channel& channel = it->second;
    if (channel.lockKey && channel.lockKey != key) {
        log::Warning("EventBus: refused to raise {}: the type is locked by its owner", name);
        return RaiseResult::RefusedLocked;
    }
    if (channel.delivering) {
        log::Warning("EventBus: skipped raising {} from inside its own delivery", name);
        return RaiseResult::SkippedReentrant;
    }
    if (channel.listeners.empty())
        return RaiseResult::Delivered;

    channel.delivering = true;
    struct Reset {
        Channel& channel;
        ~Reset() { channel.delivering = false; }
    } reset{channel};

    // Listeners are called from a snapshot of the ids; one removed meanwhile
    // is skipped, one added meanwhile waits for the next raise.
    const std::size_t count = channel.listeners.size();
    std::uint64_t small[16];
    std::vector<std::uint64_t> large;
    std::uint64_t* ids = small;
    if (count > 16) {
        large.resize(count);
        ids = large.data();
    }
    for (std::size_t i = 0; i < count; ++i)
        ids[i] = channel.listeners[i].id;

    // Channels are never erased while the bus lives, so `channel` stays valid.
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto& listeners = channel.listeners;
        // Usually the listener sits where the cursor is: no search needed.
        if (cursor >= listeners.size() || listeners[cursor].id != ids[i]) {
            cursor = 0;
            while (cursor < listeners.size() && listeners[cursor].id != ids[i])
                ++cursor;
            if (cursor == listeners.size()) {
                cursor = 0;
                continue;
            }
        }
        std::shared_ptr<const Untyped> call = listeners[cursor].call;
        ++cursor;
        (*call)(event);
    }
    return RaiseResult::Delivered;
}

bool EventBus::Remove(const ListenerHandle& handle) {
    auto it = _channels.find(handle.type);
    if (it == _channels.end())
        return false;
    auto& listeners = it->second.listeners;
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [&](const Listener& l) { return l.id == handle.id; });
    if (found == listeners.end())
        return false;
    listeners.erase(found);
    return true;
}

void EventBus::RemoveAllOf(std::type_index type) {
    auto it = _channels.find(type);
    if (it != _channels.end())
        it->second.listeners.clear();
}

bool EventBus::LockType(std::type_index type, const std::string& name, const EventKey* key) {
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
    for (auto& [type, channel] : _channels) {
        channel.listeners.clear();
        channel.lockKey = nullptr;
    }
}

void ListenerSet::Remove(const ListenerHandle& handle) {
    std::erase_if(_connections,
                  [&](const Connection& connection) { return connection.Handle() == handle; });
}

void ListenerSet::RemoveAll() {
    auto connections = std::move(_connections);
    _connections.clear();
}

}  // namespace gorvane::services
