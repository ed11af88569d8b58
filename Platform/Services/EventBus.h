#pragma once
// The typed event bus.
//
// Delivery is synchronous, on the calling thread, to the listeners of the
// event's type in the order they were added, before Invoke returns. Adding and
// removing listeners while an event is delivered is safe: a listener added
// during a delivery first hears the next raise; one removed is not called
// again. A raise of a type from inside its own delivery is skipped and logged.
// An owner may lock a type with its EventKey; raises with another key are
// refused and logged. Diagnostics name the type, never the payload.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Platform/Services/Subscription.h"
#include "Platform/Services/TypeName.h"

namespace gorvane::services {

// An owner's key. Keys are identities: two keys are the same only when they
// are the same object, whatever they were created from.
class EventKey {
public:
    EventKey() = default;
    EventKey(const EventKey&) = delete;
    EventKey& operator=(const EventKey&) = delete;
};

// What became of a raise. A raiser may ignore it, so it is not [[nodiscard]]: the bus
// logs every raise it does not deliver, and neither case is one the raiser could mend
// (a raise from inside the type's own delivery is skipped by design; a refused one is a
// raise without the key of the type's owner, a fault the log and the tests show).
enum class RaiseResult { Delivered, SkippedReentrant, RefusedLocked };

class EventBus {
public:
    EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;
    ~EventBus();

    // The bus of the running world (null outside one).
    static EventBus* Current();
    // The installed bus when it is the one with `generation`, else null (a
    // service that kept its bus from construction must not reach a torn-down
    // one, nor a new bus that happens to sit at the same address).
    static EventBus* IfCurrent(std::uint64_t generation);
    // Unique per bus for the whole process; never 0.
    std::uint64_t Generation() const { return _generation; }
    void Install();
    void Uninstall();

    // `listener` hears every E while the subscription lives.
    template <class E>
    Subscription Connect(std::function<void(const E&)> listener) {
        Channel& channel = _channels[typeid(E)];
        const std::uint64_t id = NextListenerId();
        Target target(new std::function<void(const E&)>(std::move(listener)), &DeleteAs<E>);
        channel.listeners.push_back({id, std::move(target)});
        return Subscription(_token, id, &typeid(E));
    }
    // Holds `subscription` as long as the bus lives: a world-long listener of
    // a system that has no instance of its own.
    void Keep(Subscription subscription) { _kept.push_back(std::move(subscription)); }

    template <class E>
    RaiseResult Invoke(const E& event, const EventKey* key = nullptr) {
        RaiseResult result = RaiseResult::Delivered;
        Channel* channel = BeginDelivery(typeid(E), TypeNameOf<E>(), key, result);
        if (!channel)
            return result;
        // Nothing leaves the list while the type is delivered (a removal only marks its
        // entry), so indices are stable: the listeners present now are called in order, one
        // removed meanwhile is skipped, one added meanwhile (at the end) waits for the next
        // raise. Channels are never erased while the bus lives.
        const DeliveryScope scope{*channel};
        const std::size_t count = channel->listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Listener& listener = channel->listeners[i];
            if (!listener.removed)
                (*static_cast<const std::function<void(const E&)>*>(listener.target.get()))(event);
        }
        return result;
    }

    // Locks E so that only raises with `key` are delivered. Fails (false,
    // logged) when another key already holds the lock.
    template <class E>
    bool Lock(const EventKey& key) {
        return LockType(typeid(E), TypeNameOf<E>(), &key);
    }
    template <class E>
    bool Unlock(const EventKey& key) {
        return UnlockType(typeid(E), TypeNameOf<E>(), &key);
    }
    template <class E>
    bool IsLocked() const {
        auto it = _channels.find(typeid(E));
        return it != _channels.end() && it->second.lockKey != nullptr;
    }

    template <class E>
    std::size_t ListenerCount() const {
        auto it = _channels.find(typeid(E));
        return it == _channels.end()
                   ? 0
                   : it->second.listeners.size() - it->second.removedDuringDelivery;
    }

    void Reset();

private:
    // A listener's function lives on the heap, so it stays where it is while the list grows
    // (a listener may subscribe others while it runs).
    using Target = std::unique_ptr<void, void (*)(void*)>;
    struct Listener {
        std::uint64_t id;
        Target target;  // a std::function<void(const E&)> of the channel's E
        // Removed while its type was being delivered: kept (and skipped) until that delivery
        // ends, so a running listener outlives its own removal.
        bool removed = false;
    };
    struct Channel {
        std::vector<Listener> listeners;
        const EventKey* lockKey = nullptr;
        bool delivering = false;
        std::size_t removedDuringDelivery = 0;
    };

    template <class E>
    static void DeleteAs(void* target) {
        delete static_cast<std::function<void(const E&)>*>(target);
    }
    static void MarkRemoved(Channel& channel, Listener& listener);
    static void DropRemoved(Channel& channel);
    // Removes every listener of `channel` (marks them while it is delivered); the functions
    // removed at once go to `removed`, to be destroyed by the caller.
    static void TakeAll(Channel& channel, std::vector<Listener>& removed);

    // The channel to deliver to, marked as delivering; null when there is nothing to deliver
    // or the raise is refused or skipped (`result` says which).
    Channel* BeginDelivery(const std::type_info& type, const std::string& name, const EventKey* key,
                           RaiseResult& result);
    struct DeliveryScope {
        Channel& channel;
        ~DeliveryScope() {
            channel.delivering = false;
            if (channel.removedDuringDelivery != 0)
                DropRemoved(channel);
        }
    };
    // The channel of `type` when it has one, through a small cache in front of the table.
    Channel* FindChannel(const std::type_info& type);
    bool LockType(std::type_index type, const std::string& name, const EventKey* key);
    bool UnlockType(std::type_index type, const std::string& name, const EventKey* key);
    bool Remove(std::type_index type, std::uint64_t id);
    // The liveness token of the bus's subscriptions.
    struct Token final : SubscriptionSource {
        EventBus* bus;
        explicit Token(EventBus* owner) : bus(owner) {}
        void EndSubscription(std::uint64_t id, const void* type) override {
            bus->Remove(*static_cast<const std::type_info*>(type), id);
        }
    };

    static std::uint64_t NextListenerId();
    std::unordered_map<std::type_index, Channel> _channels;
    // Recently raised types and their channels (a channel's address is stable: channels are
    // never erased while the bus lives).
    struct CachedChannel {
        const std::type_info* type = nullptr;
        Channel* channel = nullptr;
    };
    std::array<CachedChannel, 32> _recentChannels{};
    std::uint64_t _generation;
    std::vector<Subscription> _kept;
    // Last: gone first, so that nothing reaches a bus being torn down.
    std::shared_ptr<Token> _token = std::make_shared<Token>(this);
};

// The subscriptions of a component, screen or system (one that may be set up
// and disposed more than once): any multicast's (bus or not), all ended on
// RemoveAll or destruction.
class ListenerSet {
public:
    ListenerSet() = default;
    ListenerSet(const ListenerSet&) = delete;
    ListenerSet& operator=(const ListenerSet&) = delete;

    void Add(Subscription subscription) { _subscriptions.push_back(std::move(subscription)); }
    ListenerSet& operator+=(Subscription subscription) {
        Add(std::move(subscription));
        return *this;
    }
    // `listener` on the installed bus (nothing when none is installed).
    template <class E>
    void Add(std::function<void(const E&)> listener) {
        if (EventBus* bus = EventBus::Current())
            Add(bus->Connect<E>(std::move(listener)));
    }
    // `handler` on `owner` for every E on the installed bus, held weakly:
    // nothing runs once the owner is gone (or, for an engine object, destroyed).
    template <class E, class Owner>
    void Listen(Owner& owner, void (Owner::*handler)(const E&)) {
        Add<E>(Weakly(owner, handler));
    }
    template <class E, class Owner>
    void Listen(Owner& owner, void (Owner::*handler)()) {
        Add<E>([weakly = Weakly(owner, handler)](const E&) { weakly(); });
    }
    // `handler` on `owner` for every call of `source` (an Action, a widget's
    // Event, a Notice), held weakly as above.
    template <class Source, class Owner, class... Args>
    void Listen(Source& source, Owner& owner, void (Owner::*handler)(Args...)) {
        if constexpr (requires { source.AddListener(Weakly(owner, handler)); })
            Add(source.AddListener(Weakly(owner, handler)));
        else
            Add(source.Add(Weakly(owner, handler)));
    }
    void RemoveAll();
    bool Empty() const { return _subscriptions.empty(); }

private:
    std::vector<Subscription> _subscriptions;
};

// Raises on the installed bus; a missing bus delivers nothing.
template <class E>
RaiseResult Raise(const E& event, const EventKey* key = nullptr) {
    EventBus* bus = EventBus::Current();
    return bus ? bus->Invoke(event, key) : RaiseResult::Delivered;
}

}  // namespace gorvane::services
