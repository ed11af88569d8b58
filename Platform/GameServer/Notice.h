#pragma once
// A multicast callback that is safe across threads: listeners are added and
// removed on any thread (as a rule the main thread) while the socket's receive
// thread invokes them. Listeners run in the order they were added, on the
// invoking thread, without any lock held, so a listener may add or end
// listeners. Each listener is held by the Subscription Add returns; one ended
// while an invocation is under way on another thread is skipped unless it has
// already started.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Services/Subscription.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

template <class... Args>
class Notice {
public:
    Notice() = default;
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    services::Subscription Add(std::function<void(Args...)> listener) {
        auto entry = std::make_shared<Entry>();
        entry->listener = std::move(listener);
        std::lock_guard lock(_state->mutex);
        entry->id = ++_state->nextId;
        auto next = std::make_shared<List>(*_state->listeners);
        next->push_back(entry);
        _state->listeners = std::move(next);
        return services::Subscription(_state, entry->id);
    }

    // Drops every listener (for the owner of the notice, as when it closes).
    void RemoveAll() {
        std::shared_ptr<const List> old;  // released after the lock (captures may end others)
        std::lock_guard lock(_state->mutex);
        for (const auto& entry : *_state->listeners)
            entry->removed.store(true);
        old = std::exchange(_state->listeners, std::make_shared<List>());
    }

    std::size_t Count() const {
        std::lock_guard lock(_state->mutex);
        return _state->listeners->size();
    }

    // Runs every listener; a listener's exception goes to the unobserved-failure
    // log and the others still run.
    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(_state->mutex);
            snapshot = _state->listeners;
        }
        for (const auto& entry : *snapshot) {
            if (entry->removed.load())
                continue;
            try {
                entry->listener(args...);
            } catch (...) {
                tasks::ReportUnobservedFailure(std::current_exception());
            }
        }
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        std::function<void(Args...)> listener;
        std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    // The listener list; subscriptions hold it weakly and may end from any thread.
    struct State final : services::SubscriptionSource {
        mutable std::mutex mutex;
        std::shared_ptr<const List> listeners = std::make_shared<List>();
        std::uint64_t nextId = 0;

        void EndSubscription(std::uint64_t id, const void*) override {
            std::shared_ptr<const List> old;  // released after the lock (captures may end others)
            std::lock_guard lock(mutex);
            auto next = std::make_shared<List>();
            for (const auto& entry : *listeners) {
                if (entry->id == id)
                    entry->removed.store(true);
                else
                    next->push_back(entry);
            }
            old = std::exchange(listeners, std::move(next));
        }
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace gorvane::gameserver
