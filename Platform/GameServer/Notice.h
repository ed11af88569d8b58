#pragma once
// A multicast callback that is safe across threads: listeners are added and
// removed on any thread (as a rule the main thread) while the socket's receive
// thread invokes them. Listeners run in the order they were added, on the
// invoking thread, without any lock held, so a listener may add or remove
// listeners. A listener removed while an invocation is under way on another
// thread is skipped unless it has already started.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver {

template <class... Args>
class Notice {
public:
    using Id = std::uint64_t;

    Notice() = default;
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    Id Add(std::function<void(Args...)> listener) {
        auto entry = std::make_shared<Entry>();
        entry->listener = std::move(listener);
        std::lock_guard lock(_mutex);
        entry->id = ++_nextId;
        auto next = std::make_shared<List>(*_listeners);
        next->push_back(entry);
        _listeners = std::move(next);
        return entry->id;
    }

    bool Remove(Id id) {
        std::lock_guard lock(_mutex);
        auto next = std::make_shared<List>();
        bool found = false;
        for (const auto& entry : *_listeners) {
            if (entry->id == id) {
                entry->removed.store(true);
                found = true;
            } else {
                next->push_back(entry);
            }
        }
        _listeners = std::move(next);
        return found;
    }

    void RemoveAll() {
        std::lock_guard lock(_mutex);
        for (const auto& entry : *_listeners)
            entry->removed.store(true);
        _listeners = std::make_shared<List>();
    }

    std::size_t Count() const {
        std::lock_guard lock(_mutex);
        return _listeners->size();
    }

    // Runs every listener; a listener's exception goes to the unobserved-failure
    // log and the others still run.
    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(_mutex);
            snapshot = _listeners;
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
        Id id = 0;
        std::function<void(Args...)> listener;
        std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    mutable std::mutex _mutex;
    std::shared_ptr<const List> _listeners = std::make_shared<List>();
    Id _nextId = 0;
};

}  // namespace gorvane::gameserver
