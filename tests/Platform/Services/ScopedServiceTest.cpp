/*
 * Checks a service base that ties bus listeners, an event lock, a locator slot and main-thread
 * posts to one lifetime. Pinger takes the first three in Initialize and hands out a poster on
 * request; the tests then end its lifetime by an end event, by Dispose, by destruction or by
 * tearing down the world. Afterwards they look at the bus and the locator, which the services of a
 * world share, to see that what the service held is gone and that what belongs to others is left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Platform/Engine/World.h"
#include "Platform/Services/ScopedService.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::services {
namespace {

struct PingEvent {
    int value = 0;
};
struct ScopeEndEvent {};
struct OtherEndEvent {};
struct OwnedEvent {};

struct TestScope {
    using Ends = EventList<ScopeEndEvent, OtherEndEvent>;
};

class IPinger {
public:
    virtual ~IPinger() = default;
    virtual int Pings() const = 0;
};

class Pinger : public IPinger,
               public std::enable_shared_from_this<Pinger>,
               public ScopedService<Pinger> {
public:
    // Initialize is a step of its own because shared_from_this cannot work inside a constructor:
    // no shared_ptr owns the object until make_shared returns.
    static std::shared_ptr<Pinger> Create(bool lock = true) {
        auto pinger = std::make_shared<Pinger>();
        pinger->Initialize(lock);
        return pinger;
    }
    void Initialize(bool lock) {
        EndWith<TestScope>();
        Listen<PingEvent>(&Pinger::HandlePing);
        if (lock)
            locked = LockEvent<OwnedEvent>();
        RegisterAs<IPinger>();
    }
    int Pings() const override { return pings; }
    RaiseResult RaiseOwned() { return Raise(OwnedEvent{}); }
    auto MainThreadPoster() { return Poster(); }

    int pings = 0;
    int scopeEnds = 0;
    bool locked = false;

private:
    // Adds the event's value, so a single stray delivery shows up in the total.
    void HandlePing(const PingEvent& e) { pings += e.value; }
    void OnScopeEnd() override { ++scopeEnds; }
};

class ScopedServiceTest : public gorvane::testing::WorldTest {};

TEST_F(ScopedServiceTest, ListensLocksAndHoldsItsSlotUntilItsScopeEnds) {
    auto pinger = Pinger::Create();
    ASSERT_TRUE(pinger->locked);
    EXPECT_EQ(locator().Get<IPinger>().get(), pinger.get());
    bus().Invoke(PingEvent{2});
    EXPECT_EQ(pinger->pings, 2);
    // The owner's Raise passes its own lock, while the same event invoked straight on the bus is
    // refused.
    EXPECT_EQ(pinger->RaiseOwned(), RaiseResult::Delivered);
    EXPECT_EQ(bus().Invoke(OwnedEvent{}), RaiseResult::RefusedLocked);

    // Either end event ends the scope, once.
    bus().Invoke(OtherEndEvent{});
    bus().Invoke(ScopeEndEvent{});
    EXPECT_TRUE(pinger->IsDisposed());
    EXPECT_EQ(pinger->scopeEnds, 1);
    // A listener still connected would bring pings from 2 to 7.
    bus().Invoke(PingEvent{5});
    EXPECT_EQ(pinger->pings, 2);
    EXPECT_EQ(bus().ListenerCount<PingEvent>(), 0u);
    EXPECT_EQ(bus().ListenerCount<ScopeEndEvent>(), 0u);
    EXPECT_FALSE(bus().IsLocked<OwnedEvent>());
    EXPECT_EQ(locator().Get<IPinger>(), nullptr);
}

TEST_F(ScopedServiceTest, TheSlotIsClearedOnlyWhileItIsStillTheServicesOwn) {
    auto first = Pinger::Create();
    auto second = Pinger::Create(false);  // the lock stays the first one's
    EXPECT_EQ(locator().Get<IPinger>().get(), second.get());
    // The slot already holds second, so first must leave it alone, yet the lock is first's own and
    // has to go.
    first->Dispose();
    EXPECT_EQ(locator().Get<IPinger>().get(), second.get());
    EXPECT_FALSE(bus().IsLocked<OwnedEvent>());
    second->Dispose();
    EXPECT_EQ(locator().Get<IPinger>(), nullptr);
}

TEST_F(ScopedServiceTest, DestructionReleasesWithoutEndingTheScope) {
    int ends = 0;
    {
        auto pinger = Pinger::Create();
        locator().Clear<IPinger>();
        pinger->Dispose();  // the explicit end runs OnScopeEnd
        ends = pinger->scopeEnds;
    }
    EXPECT_EQ(ends, 1);
    {
        auto pinger = Pinger::Create();
        // Emptied so that no locator entry can keep the service alive past the closing brace,
        // which must destroy it without a Dispose.
        locator().Clear<IPinger>();
    }  // destroyed in scope: listeners, lock and slot go with it
    EXPECT_EQ(bus().ListenerCount<PingEvent>(), 0u);
    EXPECT_FALSE(bus().IsLocked<OwnedEvent>());
    bus().Invoke(PingEvent{1});
}

TEST_F(ScopedServiceTest, PostsFromAnotherThreadRunOnTheMainThreadOnlyWhileTheServiceLives) {
    auto pinger = Pinger::Create();
    auto post = pinger->MainThreadPoster();
    std::thread::id ranOn;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        // The body receives the service as an argument instead of capturing it, so the queued post
        // does not have to own it.
        posted = post([&ranOn](Pinger& self) {
            ranOn = std::this_thread::get_id();
            ++self.pings;
        });
    });
    worker.join();
    EXPECT_TRUE(posted);
    // The worker has been joined, so a zero here means the post was queued and not run in place.
    EXPECT_EQ(pinger->pings, 0);
    Step();
    EXPECT_EQ(pinger->pings, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Disposed, then gone: the posts find nothing and hold nothing.
    std::weak_ptr<Pinger> weak = pinger;
    // Queued while the service is live but disposed before the Step that would run it, so pings
    // stays at 1.
    post([](Pinger& self) { ++self.pings; });
    pinger->Dispose();
    Step();
    EXPECT_EQ(pinger->pings, 1);
    post([](Pinger&) { FAIL() << "ran on a destroyed service"; });
    locator().Reset();
    pinger.reset();
    EXPECT_TRUE(weak.expired());
    Step();
}

TEST_F(ScopedServiceTest, AServiceNeverReachesTheBusOrSchedulerOfAnotherWorld) {
    auto pinger = Pinger::Create();
    auto post = pinger->MainThreadPoster();
    // Kept as a number because the bus itself goes with its world.
    const std::uint64_t oldBus = bus().Generation();
    TeardownWorld();
    {
        engine::World next;  // may sit where the old world sat
        // Gives the new bus a listener of the same event type, which a stale release from the old
        // service could remove by mistake.
        auto listener = next.bus().Connect<PingEvent>([](const PingEvent&) {});
        EXPECT_EQ(EventBus::IfCurrent(oldBus), nullptr);
        EXPECT_EQ(pinger->Bus(), nullptr);
        pinger->Dispose();
        EXPECT_EQ(next.bus().ListenerCount<PingEvent>(), 1u);
        EXPECT_EQ(pinger->scopeEnds, 1);
    }
    EXPECT_FALSE(post([](Pinger&) {}));  // that world's scheduler is gone
}

TEST_F(ScopedServiceTest, ABusSubscriptionEndsWhenDestroyedOrMoved) {
    int calls = 0;
    Subscription kept;
    {
        Subscription first = bus().Connect<PingEvent>([&](const PingEvent&) { ++calls; });
        kept = std::move(first);
    }
    bus().Invoke(PingEvent{});
    EXPECT_EQ(calls, 1);
    // Assigning must end the earlier listener: 1 + 10 gives 11, where both together would give 12.
    kept = bus().Connect<PingEvent>([&](const PingEvent&) { calls += 10; });
    bus().Invoke(PingEvent{});
    EXPECT_EQ(calls, 11);
    kept.End();
    EXPECT_FALSE(kept.Active());
    bus().Invoke(PingEvent{});
    EXPECT_EQ(calls, 11);
}

}  // namespace
}  // namespace gorvane::services
