#pragma once
// A multicast callback: each listener is held by the Subscription Add returns
// and runs in the order it was added. Safe to change while it runs: a
// listener ended during a call is skipped, one added during a call waits for
// the next. Copies of an Action share one listener list.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Services/Subscription.h"

namespace gorvane::services {

template <class... Args>
class Action {
public:
    Subscription Add(std::function<void(Args...)> listener) {
        const std::uint64_t id = ++_state->nextId;
        _state->listeners.push_back({id, std::move(listener)});
        return Subscription(_state, id);
    }
    // Drops every listener (for the owner of the action, as when it closes).
    void RemoveAll() {
        // Destroyed once the list is empty (a listener's captures may end subscriptions).
        auto dropped = std::move(_state->listeners);
        _state->listeners.clear();
    }
    bool Empty() const { return _state->listeners.empty(); }
    std::size_t Count() const { return _state->listeners.size(); }

    void Invoke(Args... args) const {
        if (_state->listeners.empty())
            return;
        // Listeners removed during the call are skipped; added ones wait.
        std::vector<std::uint64_t> ids;
        ids.reserve(_state->listeners.size());
        for (auto& entry : _state->listeners)
            ids.push_back(entry.first);
        auto keep = _state;
        for (std::uint64_t id : ids) {
            for (auto& entry : keep->listeners) {
                if (entry.first == id) {
                    auto call = entry.second;
                    call(args...);
                    break;
                }
            }
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct State final : SubscriptionSource {
        std::vector<std::pair<std::uint64_t, std::function<void(Args...)>>> listeners;
        std::uint64_t nextId = 0;
        void EndSubscription(std::uint64_t id, const void*) override {
            for (auto it = listeners.begin(); it != listeners.end(); ++it) {
                if (it->first == id) {
                    // Destroyed after the list is whole again (its captures may end others).
                    auto ended = std::move(it->second);
                    listeners.erase(it);
                    return;
                }
            }
        }
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace gorvane::services
