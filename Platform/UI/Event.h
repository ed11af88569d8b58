#pragma once
// The listener list of a widget (a click, a value change): each listener is
// held by the Subscription AddListener returns and runs in the order it was
// added. Safe to change while it runs: a listener ended during a call is
// skipped, one added during a call waits for the next.
#include <cstddef>
#include <functional>

#include "Platform/Services/Action.h"

namespace gorvane::ui {

template <class... Args>
class Event {
public:
    services::Subscription AddListener(std::function<void(Args...)> listener) {
        return _action.Add(std::move(listener));
    }
    std::size_t ListenerCount() const { return _action.Count(); }
    void Invoke(Args... args) const { _action.Invoke(args...); }

private:
    services::Action<Args...> _action;
};

}  // namespace gorvane::ui
