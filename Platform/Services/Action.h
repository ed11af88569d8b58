#pragma once
// A multicast callback: listeners are added and removed by handle and run in
// the order they were added. Safe to change while it runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gorvane::services {

template <class... Args>
class Action {
public:
    using Id = std::uint64_t;

    Id Add(std::function<void(Args...)> listener) {
        const Id id = ++_nextId;
        _listeners->push_back({id, std::move(listener)});
        return id;
    }
    bool Remove(Id id) {
        auto& list = *_listeners;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == id) {
                list.erase(it);
                return true;
            }
        }
        return false;
    }
    void RemoveAll() { _listeners->clear(); }
    bool Empty() const { return _listeners->empty(); }
    std::size_t Count() const { return _listeners->size(); }

    void Invoke(Args... args) const {
        if (_listeners->empty())
            return;
        // Listeners removed during the call are skipped; added ones wait.
        std::vector<Id> ids;
        ids.reserve(_listeners->size());
        for (auto& entry : *_listeners)
            ids.push_back(entry.first);
        auto keep = _listeners;
        for (Id id : ids) {
            for (auto& entry : *keep) {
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
    std::shared_ptr<std::vector<std::pair<Id, std::function<void(Args...)>>>> _listeners =
        std::make_shared<std::vector<std::pair<Id, std::function<void(Args...)>>>>();
    Id _nextId = 0;
};

}  // namespace gorvane::services
