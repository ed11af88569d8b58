/*
 * Checks how events, services, pooled objects and actions behave when their users change them at
 * awkward moments. Listeners are connected to the world's bus and live as long as the Subscription
 * or ListenerSet that holds them, so the tests keep those handles in local variables. A raise runs
 * the listeners before it returns, which lets a test compare the recorded calls right after it.
 * Several listeners end others, add new ones or raise again while a delivery is running, and the
 * expected lists show who is still heard. Refusals are checked by return value and, for some, by
 * the captured log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ObjectPool.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::services {
namespace {

struct PingEvent {
    int value = 0;
};
// Carries a text that must not turn up in the log, which lets a test search for it there.
struct SecretEvent {
    std::string token;
};

class EventBusTest : public gorvane::testing::WorldTest {};

TEST_F(EventBusTest, DeliversSynchronouslyInAddOrderBeforeInvokeReturns) {
    std::vector<int> calls;
    ListenerSet held;
    held +=
        bus().Connect<PingEvent>([&](const PingEvent& e) { calls.push_back(e.value * 10 + 1); });
    held +=
        bus().Connect<PingEvent>([&](const PingEvent& e) { calls.push_back(e.value * 10 + 2); });
    bus().Invoke(PingEvent{3});
    // The tens digit comes from the event and the last digit from the listener, so 31 before 32
    // proves both the payload and the order.
    EXPECT_EQ(calls, (std::vector<int>{31, 32}));
}

TEST_F(EventBusTest, AddingAndRemovingDuringDeliveryIsSafe) {
    std::vector<std::string> calls;
    ListenerSet held;
    // Declared ahead of the first listener, which captures it by reference, and filled in only
    // after that listener is connected.
    Subscription second;
    held += bus().Connect<PingEvent>([&](const PingEvent&) {
        calls.push_back("first");
        second.End();  // ended before its turn: not called
        held += bus().Connect<PingEvent>([&](const PingEvent&) { calls.push_back("added"); });
    });
    second = bus().Connect<PingEvent>([&](const PingEvent&) { calls.push_back("second"); });
    held += bus().Connect<PingEvent>([&](const PingEvent&) { calls.push_back("third"); });

    bus().Invoke(PingEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    bus().Invoke(PingEvent{});
    // The listener added in the first raise is heard in the second. That second raise adds one
    // more, which again waits, so "added" appears once.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "added"}));
}

TEST_F(EventBusTest, AListenerEndingItselfOrItsWholeSetKeepsRunningUntilTheDeliveryEnds) {
    auto payload = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = payload;
    std::vector<std::string> calls;
    Subscription self;
    // The payload is captured by value, and the outer pointer is reset below. The listener then is
    // its sole owner, so the weak pointer tells exactly when the listener is destroyed.
    self = bus().Connect<PingEvent>([&, payload](const PingEvent&) {
        self.End();
        EXPECT_FALSE(self.Active());
        self.End();  // ending twice is harmless
        // Three were connected. The ended one is no longer counted, although its body is still
        // running.
        EXPECT_EQ(bus().ListenerCount<PingEvent>(), 2u);
        calls.push_back(*payload);  // its captures are alive while it runs
    });
    payload.reset();
    ListenerSet set;
    set += bus().Connect<PingEvent>([&](const PingEvent&) {
        calls.push_back("ends its set");
        // Ends the running listener and the one whose turn is still to come, so "never" is not
        // recorded.
        set.RemoveAll();
        EXPECT_EQ(bus().ListenerCount<PingEvent>(), 0u);
    });
    set += bus().Connect<PingEvent>([&](const PingEvent&) { calls.push_back("never"); });

    bus().Invoke(PingEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"still here", "ends its set"}));
    EXPECT_TRUE(watch.expired()) << "an ended listener is destroyed once the delivery ends";
    EXPECT_EQ(bus().ListenerCount<PingEvent>(), 0u);

    // A listener that throws ends the delivery too: the next raise is not taken as re-entrant.
    int heard = 0;
    // Throws on its first call only. If the bus still believed itself inside the failed delivery,
    // the second raise would come back as skipped and heard would stay at 1.
    set += bus().Connect<PingEvent>([&](const PingEvent&) {
        if (++heard == 1)
            throw std::runtime_error("listener failed");
    });
    EXPECT_THROW(bus().Invoke(PingEvent{}), std::runtime_error);
    EXPECT_EQ(bus().Invoke(PingEvent{}), RaiseResult::Delivered);
    EXPECT_EQ(heard, 2);
}

TEST_F(EventBusTest, ARaiseOfTheSameTypeFromItsOwnDeliveryIsSkippedAndLogged) {
    int pings = 0;
    int secrets = 0;
    ListenerSet held;
    held += bus().Connect<PingEvent>([&](const PingEvent&) {
        ++pings;
        // The guard works per event type. Without it this listener would call itself without end;
        // with it, the inner raise returns at once and pings stays at 1.
        EXPECT_EQ(bus().Invoke(PingEvent{}), RaiseResult::SkippedReentrant);
        EXPECT_EQ(bus().Invoke(SecretEvent{}),
                  RaiseResult::Delivered);  // another type is delivered
    });
    held += bus().Connect<SecretEvent>([&](const SecretEvent&) { ++secrets; });
    bus().Invoke(PingEvent{});
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(secrets, 1);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "PingEvent"));
}

TEST_F(EventBusTest, ALockedTypeRefusesForeignKeysAndLogsOnlyTheTypeName) {
    EventKey owner;
    EventKey sameLooking;  // keys are identities, not values
    int delivered = 0;
    // Connected before the type is locked. The lock limits who may raise, so this listener goes on
    // hearing the owner's events.
    Subscription held = bus().Connect<SecretEvent>([&](const SecretEvent&) { ++delivered; });
    ASSERT_TRUE(bus().Lock<SecretEvent>(owner));
    EXPECT_FALSE(bus().Lock<SecretEvent>(sameLooking));

    // A raise without a key is refused just like one with the wrong key. Of the three raises, only
    // the owner's counts as delivered.
    EXPECT_EQ(bus().Invoke(SecretEvent{"tok-123"}), RaiseResult::RefusedLocked);
    EXPECT_EQ(bus().Invoke(SecretEvent{"tok-123"}, &sameLooking), RaiseResult::RefusedLocked);
    EXPECT_EQ(bus().Invoke(SecretEvent{"tok-123"}, &owner), RaiseResult::Delivered);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(logs.Contains(log::Level::Warning, "refused to raise SecretEvent"));
    EXPECT_FALSE(logs.Contains("tok-123")) << "diagnostics never carry the payload";

    EXPECT_FALSE(bus().Unlock<SecretEvent>(sameLooking));
    EXPECT_TRUE(bus().Unlock<SecretEvent>(owner));
    // Once the owner has unlocked the type, a raise needs no key again.
    EXPECT_EQ(bus().Invoke(SecretEvent{}), RaiseResult::Delivered);
}

TEST_F(EventBusTest, ListenerSetsLeaveNoListenerBehindAndEndOnlyTheirOwn) {
    int calls = 0;
    {
        // Leaving the block destroys the set, and that alone must end its listeners of both types.
        ListenerSet set;
        set.Add<PingEvent>([&](const PingEvent&) { ++calls; });
        set.Add<SecretEvent>([&](const SecretEvent&) { ++calls; });
        EXPECT_EQ(bus().ListenerCount<PingEvent>(), 1u);
    }
    EXPECT_EQ(bus().ListenerCount<PingEvent>(), 0u);
    EXPECT_EQ(bus().ListenerCount<SecretEvent>(), 0u);
    // Two panels hear one type: one panel ending its listeners leaves its sibling's.
    ListenerSet panel, sibling;
    panel.Add<PingEvent>([&](const PingEvent&) { calls += 10; });
    sibling.Add<PingEvent>([&](const PingEvent&) { ++calls; });
    panel.RemoveAll();
    bus().Invoke(PingEvent{});
    // The sibling adds 1 and the panel would have added 10, so 1 shows that neither the panel nor
    // the destroyed set was called.
    EXPECT_EQ(calls, 1);
}

struct IGreeter {
    virtual ~IGreeter() = default;
};
struct Greeter : IGreeter {};

TEST_F(EventBusTest, LocatorReplacesWithoutDisposingAndClearsOnlyItsOwnSlot) {
    // The test keeps its own pointers to both services, so the raw addresses recorded below stay
    // meaningful after a service leaves its slot.
    auto first = std::make_shared<Greeter>();
    auto second = std::make_shared<Greeter>();
    std::vector<std::pair<IGreeter*, IGreeter*>> changes;
    Subscription watch = locator().Listen<IGreeter>(
        [&](std::shared_ptr<IGreeter> old, std::shared_ptr<IGreeter> now) {
            changes.emplace_back(old.get(), now.get());
        });
    locator().Register<IGreeter>(first);
    locator().Register<IGreeter>(second);
    EXPECT_EQ(locator().Get<IGreeter>(), second);
    // A service on its way out names itself, so that it cannot clear the slot of its successor.
    EXPECT_FALSE(locator().ClearIfMine<IGreeter>(first.get()))
        << "a replaced service leaves the slot alone";
    EXPECT_EQ(locator().Get<IGreeter>(), second);
    EXPECT_TRUE(locator().ClearIfMine<IGreeter>(second.get()));
    EXPECT_EQ(locator().Get<IGreeter>(), nullptr);
    // Two registrations and one successful clear make three changes; the refused clear reports
    // none.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1].first, first.get());
    EXPECT_EQ(changes[1].second, second.get());
}

TEST_F(EventBusTest, PoolRefusesADoubleReleaseAndActionsRunInOrder) {
    int created = 0;
    ObjectPool<int> pool({.create = [&] {
        ++created;
        return std::make_shared<int>(0);
    }});
    // The caller still holds the pointer after giving the object back, which is what makes a
    // second release possible. Accepting it could hand one object to two users.
    auto a = pool.Get();
    EXPECT_TRUE(pool.Release(a));
    EXPECT_FALSE(pool.Release(a));
    EXPECT_EQ(pool.Get(), a);
    // The second Get was served from the pool, so the factory ran only once.
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "released twice"));

    Action<int> action;
    std::vector<int> seen;
    Subscription second;
    Subscription first = action.Add([&](int v) {
        seen.push_back(v);
        second.End();
    });
    second = action.Add([&](int v) { seen.push_back(v + 100); });
    Subscription third = action.Add([&](int v) { seen.push_back(v + 200); });
    action.Invoke(1);
    // The second listener is ended by the first before its turn, so 101 is absent while the third
    // still runs and adds 201.
    EXPECT_EQ(seen, (std::vector<int>{1, 201}));
}

}  // namespace
}  // namespace gorvane::services
