#pragma once
// The process-wide service locator: one implementation per interface.
// Registering replaces an entry without disposing the old one. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Platform/Services/Subscription.h"

namespace gorvane::services {

class ServiceLocator {
public:
    ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;
    ~ServiceLocator();

    // The locator of the running world (null outside one).
    static ServiceLocator* Current();
    // The installed locator when it is the one with `generation`, else null.
    static ServiceLocator* IfCurrent(std::uint64_t generation);
    // Unique per locator for the whole process; never 0.
    std::uint64_t Generation() const { return _generation; }
    void Install();
    void Uninstall();

    template <class I>
    void Register(std::shared_ptr<I> service) {
        Set(typeid(I), std::static_pointer_cast<void>(std::move(service)));
    }

    template <class I>
    std::shared_ptr<I> Get() const {
        auto it = _slots.find(typeid(I));
        if (it == _slots.end())
            return nullptr;
        return std::static_pointer_cast<I>(it->second.service);
    }

    template <class I>
    bool Has() const {
        return Get<I>() != nullptr;
    }

    // Empties the slot of I only when it still holds `me`.
    template <class I>
    bool ClearIfMine(const I* me) {
        auto it = _slots.find(typeid(I));
        if (it == _slots.end() || it->second.service.get() != static_cast<const void*>(me))
            return false;
        Set(typeid(I), nullptr);
        return true;
    }

    template <class I>
    void Clear() {
        Set(typeid(I), nullptr);
    }

    // `listener(old, new)` runs whenever the slot of I changes, while the
    // subscription lives. A listener ended during a change is not called.
    template <class I>
    Subscription Listen(std::function<void(std::shared_ptr<I>, std::shared_ptr<I>)> listener) {
        const std::uint64_t id = ++_nextListener;
        _slots[typeid(I)].listeners.push_back(
            {id, [listener = std::move(listener)](const std::shared_ptr<void>& oldValue,
                                                  const std::shared_ptr<void>& newValue) {
                 listener(std::static_pointer_cast<I>(oldValue),
                          std::static_pointer_cast<I>(newValue));
             }});
        return Subscription(_token, id);
    }

    // Drops every entry (a world's teardown).
    void Reset();

private:
    using Untyped = std::function<void(const std::shared_ptr<void>&, const std::shared_ptr<void>&)>;
    struct Slot {
        std::shared_ptr<void> service;
        std::vector<std::pair<std::uint64_t, Untyped>> listeners;
    };
    void Set(std::type_index type, std::shared_ptr<void> service);
    void DropWatch(std::uint64_t id);
    // The liveness token of the locator's watches.
    struct Token final : SubscriptionSource {
        ServiceLocator* locator;
        explicit Token(ServiceLocator* owner) : locator(owner) {}
        void EndSubscription(std::uint64_t id, const void*) override { locator->DropWatch(id); }
    };

    std::unordered_map<std::type_index, Slot> _slots;
    std::uint64_t _nextListener = 0;
    std::uint64_t _generation;
    std::shared_ptr<Token> _token = std::make_shared<Token>(this);
};

// Shorthands for the installed locator; safe when none is installed.
template <class I>
std::shared_ptr<I> GetService() {
    ServiceLocator* locator = ServiceLocator::Current();
    return locator ? locator->Get<I>() : nullptr;
}

template <class I>
void RegisterService(std::shared_ptr<I> service) {
    if (ServiceLocator* locator = ServiceLocator::Current())
        locator->Register<I>(std::move(service));
}

template <class I>
bool ClearServiceIfMine(const I* me) {
    ServiceLocator* locator = ServiceLocator::Current();
    return locator && locator->ClearIfMine<I>(me);
}

}  // namespace gorvane::services
