#pragma once
// Services that live for a scope: the whole run, one login, one match.
//
// A scoped service derives from ScopedService<Self> (next to its
// enable_shared_from_this base, or a component's). Once it is held by a
// shared_ptr it states its lifetime in one place:
//
//     void UserDatabaseSystem::Initialize() {
//         EndWith<LoginScope>();                      // disposed when the login ends
//         LockEvent<MonstersChangedEvent>();          // released at disposal
//         Listen<AfterValidatePurchaseEvent>(&UserDatabaseSystem::HandlePurchase);
//         RegisterAs<IUserDatabaseService>();         // slot cleared only if still ours
//     }
//
// Listeners hold the service weakly and stop with it. Disposal runs
// OnScopeEnd once, then drops every connection, lock and slot; destruction
// drops them too (without OnScopeEnd). Coroutines the service starts with
// Spawn(task) end at their next resumption once it is disposed (see
// Platform/Tasks/Scope.h), so code after their waits needs no IsDisposed()
// check. Work from another thread reaches the
// service through Poster(): it holds the service weakly and runs on the main
// thread only while the service is alive and in its scope, so the last strong
// reference is never dropped on a receive thread.
//
// The world, bus, locator and scheduler are the ones current at
// construction; they are found again by generation, never by address. Main
// thread, except Poster() and what it returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Scope.h"

namespace gorvane::services {

template <class... E>
struct EventList {};

// A scope names the events that end it (`using Ends = EventList<...>`). The
// app scope has none: only Dispose or the world's teardown end it. The login
// and match scopes are named by the game code next to its events.
struct AppScope {
    using Ends = EventList<>;
};

// The part of every scoped service that does not depend on its type.
class ScopeCore {
public:
    ScopeCore(const ScopeCore&) = delete;
    ScopeCore& operator=(const ScopeCore&) = delete;

    // Ends the service's scope: its spawned tasks are canceled, OnScopeEnd
    // runs once, then the connections, event locks and locator slots are
    // released. Safe to call again.
    void Dispose();
    bool IsDisposed() const { return _disposed; }

    // The bus the service was made on while it is still installed, else null.
    EventBus* Bus() const { return EventBus::IfCurrent(_busGeneration); }
    // The locator the service was made on while it is still installed.
    ServiceLocator* Locator() const { return ServiceLocator::IfCurrent(_locatorGeneration); }
    // The key of the service's event locks.
    const EventKey& Key() const { return _key; }
    // The main thread of the world the service was made in.
    const tasks::SchedulerHandle& MainThread() const { return _mainThread; }

    // Gives up the service's event locks now (a successor takes them over);
    // the rest stays until the scope ends.
    void ReleaseLocks();

protected:
    ScopeCore();
    virtual ~ScopeCore();

    // Runs once when the scope ends (not at destruction), before the
    // connections, locks and slots are released.
    virtual void OnScopeEnd() {}

    void Keep(Subscription subscription) { _connections.push_back(std::move(subscription)); }
    // The task scope that disposal cancels (ScopedService::Spawn starts work in it).
    tasks::TaskScope& OwnerScope() { return _tasks; }
    // Stops hearing every event now; locks and slots stay until the scope ends.
    void DisconnectAll();
    // `release` runs at disposal or destruction, after the connections go,
    // in the reverse order of adding (locks before slots). It may run from
    // this base's destructor, when the derived members are gone: it must
    // capture what it needs by value.
    void AddRelease(std::function<void()> release) { _releases.push_back(std::move(release)); }
    void AddLockRelease(std::function<void()> release) { _locks.push_back(std::move(release)); }

private:
    void Release();

    EventKey _key;
    std::uint64_t _busGeneration = 0;
    std::uint64_t _locatorGeneration = 0;
    tasks::SchedulerHandle _mainThread;
    std::vector<Subscription> _connections;
    std::vector<std::function<void()>> _releases;
    std::vector<std::function<void()>> _locks;
    tasks::TaskScope _tasks;
    bool _disposed = false;
};

// Work for the main thread that holds a service weakly. Copy it anywhere;
// call it from any thread.
template <class Self, class Weak>
class WeakPoster {
public:
    WeakPoster(Weak weak, tasks::SchedulerHandle mainThread)
        : _weak(std::move(weak)), _mainThread(std::move(mainThread)) {}

    // Runs `work(service)` on the main thread at its next frame if the
    // service is then alive and not disposed. False when the world's
    // scheduler is gone (nothing runs).
    template <class F>
    bool operator()(F work) const {
        return _mainThread.Post([weak = _weak, work = std::move(work)]() mutable {
            auto strong = weak.lock();
            if (!strong)
                return;
            Self& self = *static_cast<Self*>(strong.get());
            if (!self.IsDisposed())
                work(self);
        });
    }

private:
    Weak _weak;
    tasks::SchedulerHandle _mainThread;
};

template <class Self>
class ScopedService : public ScopeCore {
protected:
    ScopedService() = default;

    // Disposes the service when one of the scope's end events is raised.
    template <class Scope>
    void EndWith() {
        EndOn(typename Scope::Ends{});
    }

    // `handler` runs for every E while the service is alive and in scope.
    template <class E>
    void Listen(void (Self::*handler)(const E&)) {
        ListenWith<E>([handler](Self& self, const E& e) { (self.*handler)(e); });
    }
    template <class E>
    void Listen(void (Self::*handler)()) {
        ListenWith<E>([handler](Self& self, const E&) { (self.*handler)(); });
    }
    // `listener(self, event)`, for a handler that is not a member.
    template <class E, class F>
    void ListenWith(F listener) {
        EventBus* bus = Bus();
        if (!bus)
            return;
        auto weak = WeakSelf();
        Keep(bus->Connect<E>([weak, listener = std::move(listener)](const E& e) {
            auto strong = weak.lock();
            if (!strong)
                return;
            Self& self = *static_cast<Self*>(strong.get());
            if (!self.IsDisposed())
                listener(self, e);
        }));
    }

    // Locks E with the service's key until the scope ends. False (logged by
    // the bus) when another owner holds it or there is no bus.
    template <class E>
    bool LockEvent() {
        EventBus* bus = Bus();
        if (!bus || !bus->Lock<E>(Key()))
            return false;
        AddLockRelease([this] {
            if (EventBus* current = Bus())
                current->Unlock<E>(Key());
        });
        return true;
    }
    // Raises E with the service's key (a missing bus delivers nothing).
    template <class E>
    RaiseResult Raise(const E& event) const {
        EventBus* bus = Bus();
        return bus ? bus->Invoke(event, &Key()) : RaiseResult::Delivered;
    }

    // Puts the service in the locator's slot for I and claims the slot.
    template <class I>
    void RegisterAs() {
        Self* self = static_cast<Self*>(this);
        auto strong = self->shared_from_this();
        std::shared_ptr<I> service(strong, static_cast<I*>(self));
        if (ServiceLocator* locator = Locator())
            locator->Register<I>(std::move(service));
        ClaimSlot<I>();
    }
    // At the scope's end the slot for I is cleared if it still holds this
    // service (whoever registered it); a newer service there stays.
    template <class I>
    void ClaimSlot() {
        const I* me = static_cast<Self*>(this);
        AddRelease([this, me] {
            if (ServiceLocator* locator = Locator())
                locator->ClearIfMine<I>(me);
        });
    }

    // Starts `task` in the service's scope: once the service is disposed the
    // task, and every member coroutine of the service it awaits, ends as
    // canceled at its next resumption. Failures other than cancellation go
    // to the unobserved-failure log, as Forget() does.
    template <class T>
    void Spawn(const tasks::Task<T>& task) {
        OwnerScope().SetOwner(WeakSelf());
        OwnerScope().Spawn(task);
    }

    // Work for the main thread holding this service weakly (see WeakPoster).
    auto Poster() {
        auto weak = WeakSelf();
        return WeakPoster<Self, decltype(weak)>(std::move(weak), MainThread());
    }
    // Shorthand: Poster()(work).
    template <class F>
    bool PostToMain(F work) {
        return Poster()(std::move(work));
    }

private:
    auto WeakSelf() { return static_cast<Self*>(this)->weak_from_this(); }

    template <class... E>
    void EndOn(EventList<E...>) {
        (ListenWith<E>([](Self& self, const E&) { self.Dispose(); }), ...);
    }
};

}  // namespace gorvane::services
