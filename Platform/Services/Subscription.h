#pragma once
// A listener's hold on a multicast (the bus, an Action, a widget's Event, a
// socket's Notice, a locator watch): the listener stays while the
// subscription lives and is removed when it is destroyed or ended. Move-only.
//
// The subscription reaches its source through a weak liveness token, never a
// pointer: ending it after the source is gone does nothing. Ending it while
// the source delivers keeps that source's delivery rules (a listener removed
// during a call is not called again). Ending is as thread-safe as the source
// (a Notice may be ended on any thread).
#include <cstdint>
#include <memory>
#include <utility>

namespace gorvane::services {

// What a subscription ends: the listener list of a multicast, held by the
// multicast in a shared_ptr (the liveness token).
class SubscriptionSource {
public:
    // Removes the listener `id` (`tag` as the source gave it); a listener
    // that is gone already is ignored.
    virtual void EndSubscription(std::uint64_t id, const void* tag) = 0;

protected:
    ~SubscriptionSource() = default;
};

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<SubscriptionSource> source, std::uint64_t id,
                 const void* tag = nullptr)
        : _source(std::move(source)), _id(id), _tag(tag) {}
    Subscription(Subscription&& other) noexcept
        : _source(std::move(other._source)), _id(std::exchange(other._id, 0)), _tag(other._tag) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            End();
            _source = std::move(other._source);
            _id = std::exchange(other._id, 0);
            _tag = other._tag;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { End(); }

    // Removes the listener now (nothing when ended already or the source is gone).
    void End() {
        if (_id == 0)
            return;
        const std::uint64_t id = std::exchange(_id, 0);
        std::weak_ptr<SubscriptionSource> source = std::move(_source);
        _source.reset();
        if (auto alive = source.lock())
            alive->EndSubscription(id, _tag);
    }
    // Not ended yet (its source may be gone meanwhile).
    bool Active() const { return _id != 0; }
    explicit operator bool() const { return Active(); }

private:
    std::weak_ptr<SubscriptionSource> _source;
    std::uint64_t _id = 0;
    const void* _tag = nullptr;
};

// A handler on `owner`, held weakly: nothing runs once the owner is gone (or,
// for an engine object, destroyed). `owner` is shared (weak_from_this).
template <class Owner, class... Args>
auto Weakly(Owner& owner, void (Owner::*handler)(Args...)) {
    auto weak = owner.weak_from_this();
    return [weak, handler](Args... args) {
        auto strong = weak.lock();
        if (!strong)
            return;
        Owner& self = *static_cast<Owner*>(strong.get());
        if constexpr (requires { self.IsDestroyed(); }) {
            if (self.IsDestroyed())
                return;
        }
        (self.*handler)(std::forward<Args>(args)...);
    };
}

}  // namespace gorvane::services
