#pragma once
// Callbacks that screens and components hand to buttons, switches and events:
// they hold their owner weakly and do nothing once it is gone or destroyed.
#include <functional>
#include <memory>

namespace gorvane {

// Runs `method` on `owner` while it lives and is not destroyed.
template <class T, class... Args>
std::function<void(Args...)> WeakCall(T& owner, void (T::*method)(Args...)) {
    std::weak_ptr<T> weak = std::static_pointer_cast<T>(owner.shared_from_this());
    return [weak, method](Args... args) {
        if (auto self = weak.lock(); self && !self->IsDestroyed())
            ((*self).*method)(args...);
    };
}

}  // namespace gorvane
