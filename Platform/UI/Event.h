#pragma once
// The listener list of a widget (a click, a value change): listeners are
// added and removed by id and run in the order they were added. Safe to
// change while it runs: a listener removed during a call is skipped, one
// added during a call waits for the next.
#include <cstddef>
#include <functional>

#include "Platform/Services/Action.h"

namespace gorvane::ui {

template <class... Args>
class Event {
public:
    using ListenerId = typename services::Action<Args...>::Id;

    ListenerId AddListener(std::function<void(Args...)> listener) { return _action.Add(std::move(listener)); }
    bool RemoveListener(ListenerId id) { return _action.Remove(id); }
    void RemoveAllListeners() { _action.RemoveAll(); }
    std::size_t ListenerCount() const { return _action.Count(); }
    void Invoke(Args... args) const { _action.Invoke(args...); }

private:
    services::Action<Args...> _action;
};

}  // namespace gorvane::ui
