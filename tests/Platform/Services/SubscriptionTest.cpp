// One subscription type for every multicast: it ends its listener when destroyed or ended,
// does nothing once moved from or once its source is gone, and may end during a delivery.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/GameServer/Notice.h"
#include "Platform/Services/Action.h"
#include "Platform/Services/EventBus.h"
#include "Platform/Services/ServiceLocator.h"
#include "Platform/UI/Event.h"

namespace gorvane::services {
namespace {

struct Ping {};
struct IThing {
    virtual ~IThing() = default;
};
struct Thing : IThing {};

// A multicast under test, behind one face: subscribe a listener, fire. The source lives as
// long as the Source does.
struct Source {
    std::function<Subscription(std::function<void()>)> subscribe;
    std::function<void()> fire;
};

// Each call of make builds a fresh source, so no listener carries over from one test to another.
struct Kind {
    std::string name;
    std::function<Source()> make;
};

template <class Multicast>
Source ActionLike(std::shared_ptr<Multicast> source) {
    // Both lambdas share ownership of the multicast, so it is destroyed once a Source holding them
    // is emptied and no copy is left.
    return {[source](std::function<void()> f) {
                // The subscribing method has two names among these types. The check depends on the
                // template parameter, so the branch not taken is discarded and may name a method
                // the type lacks.
                if constexpr (requires { source->AddListener(f); })
                    return source->AddListener([f] { f(); });
                else
                    return source->Add([f] { f(); });
            },
            [source] { source->Invoke(); }};
}

std::vector<Kind> Kinds() {
    return {
        {"Action", [] { return ActionLike(std::make_shared<Action<>>()); }},
        {"Event", [] { return ActionLike(std::make_shared<ui::Event<>>()); }},
        {"Notice", [] { return ActionLike(std::make_shared<gameserver::Notice<>>()); }},
        {"Bus",
         [] {
             auto bus = std::make_shared<EventBus>();
             return Source{[bus](std::function<void()> f) {
                               return bus->Connect<Ping>([f](const Ping&) { f(); });
                           },
                           [bus] { bus->Invoke(Ping{}); }};
         }},
        {"LocatorWatch",
         [] {
             // Locator listeners take two pointers, which the adapter drops. Firing means
             // registering a newly made Thing, so every fire puts a different object into the
             // slot.
             auto locator = std::make_shared<ServiceLocator>();
             return Source{[locator](std::function<void()> f) {
                               return locator->Listen<IThing>(
                                   [f](std::shared_ptr<IThing>, std::shared_ptr<IThing>) { f(); });
                           },
                           [locator] { locator->Register<IThing>(std::make_shared<Thing>()); }};
         }},
    };
}

TEST(SubscriptionTest, EndsOnDestructionAndOnEndAndAMovedFromOneDoesNothing) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Source source = kind.make();
        // Each listener adds its own power of ten, so the total tells which ones ran: 1 from
        // scoped, then 10 from the moved one makes 11, then 1000 makes 1011.
        int calls = 0;
        {
            Subscription scoped = source.subscribe([&] { ++calls; });
            source.fire();
        }
        source.fire();
        EXPECT_EQ(calls, 1) << "ended by its destruction";

        Subscription first = source.subscribe([&] { calls += 10; });
        Subscription second = std::move(first);
        first.End();  // moved from: ends nothing
        EXPECT_FALSE(first.Active());
        source.fire();
        EXPECT_EQ(calls, 11);
        second.End();
        // Ending twice is deliberate: the second call must do nothing.
        second.End();
        EXPECT_FALSE(second.Active());
        source.fire();
        EXPECT_EQ(calls, 11) << "ended explicitly";

        // Assigning ends the one held before.
        Subscription held = source.subscribe([&] { calls += 100; });
        // The new listener is connected before the old one is ended, as the right side is
        // evaluated first. Had the old one survived, the total would be 1111.
        held = source.subscribe([&] { calls += 1000; });
        source.fire();
        EXPECT_EQ(calls, 1011);
    }
}

TEST(SubscriptionTest, OutlivingItsSourceIsSafe) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Source source = kind.make();
        int calls = 0;
        Subscription outlives = source.subscribe([&] { ++calls; });
        ListenerSet set;
        set += source.subscribe([&] { ++calls; });
        source.fire();
        // Drops both lambdas and with them the last references to the multicast, while the
        // subscription and the set still hold their ends of it.
        source = {};  // the source goes
        // Active tells that the subscription was not ended or moved from, not that its source
        // still exists.
        EXPECT_TRUE(outlives.Active());
        outlives.End();  // reaches nothing
        set.RemoveAll();
        // The single fire reached two listeners, one held alone and one held by the set.
        EXPECT_EQ(calls, 2);
    }
}

TEST(SubscriptionTest, EndedDuringADeliveryALaterListenerIsSkippedAndAnAddedOneWaits) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Source source = kind.make();
        std::vector<std::string> calls;
        // Declared ahead of the listeners because the first one captures them by reference, its
        // own subscription included.
        Subscription self, later, added;
        self = source.subscribe([&] {
            calls.push_back("self");
            self.End();  // a listener ending itself keeps running
            // This one was subscribed after self and has not been reached yet, so the delivery
            // under way must pass over it.
            later.End();
            if (!added)
                added = source.subscribe([&] { calls.push_back("added"); });
            // Written after End, so the callable and its captures must survive the removal of
            // their own entry until the call returns.
            calls.push_back("self still runs");
        });
        later = source.subscribe([&] { calls.push_back("later"); });
        source.fire();
        EXPECT_EQ(calls, (std::vector<std::string>{"self", "self still runs"}));
        // By now self and later are ended, which leaves the listener added during the first
        // delivery as the only one to hear this.
        source.fire();
        EXPECT_EQ(calls, (std::vector<std::string>{"self", "self still runs", "added"}));
    }
}

TEST(SubscriptionTest, ListenerSetHoldsAnyMulticastAndListensWeakly) {
    struct Owner : std::enable_shared_from_this<Owner> {
        int heard = 0;
        void Hear() { ++heard; }
        void HearValue(int value) { heard += value; }
    };
    auto owner = std::make_shared<Owner>();
    Action<int> values;
    ui::Event<> click;
    ListenerSet set;
    set.Listen(values, *owner, &Owner::HearValue);
    set.Listen(click, *owner, &Owner::Hear);
    values.Invoke(5);
    click.Invoke();
    // 5 from the value plus 1 from the click.
    EXPECT_EQ(owner->heard, 6);

    std::weak_ptr<Owner> watch = owner;
    owner.reset();
    values.Invoke(5);  // held weakly: a gone owner hears nothing
    click.Invoke();
    EXPECT_TRUE(watch.expired());
    set.RemoveAll();
    // The entries of the gone owner are taken out of both multicasts, not merely skipped.
    EXPECT_EQ(values.Count(), 0u);
    EXPECT_EQ(click.ListenerCount(), 0u);
}

TEST(SubscriptionTest, ANoticeEndedOnAnotherThreadWhileItIsInvokedStopsHearing) {
    gameserver::Notice<> notice;
    std::atomic<int> calls{0};
    Subscription subscription = notice.Add([&] { calls.fetch_add(1); });
    std::atomic<bool> stop{false};
    // The receive thread invokes while this thread ends the subscription (a bounded loop).
    std::thread receiver([&] {
        for (int i = 0; i < 20000 && !stop.load(); ++i)
            notice.Invoke();
    });
    // Waits for a first delivery, so End is called after the other thread has begun to invoke.
    while (calls.load() == 0)
        std::this_thread::yield();
    subscription.End();
    stop.store(true);
    receiver.join();
    // Read after the join, when no delivery can still be running; a call already under way during
    // End may count, so the test fixes no exact number.
    const int heard = calls.load();
    notice.Invoke();
    EXPECT_EQ(calls.load(), heard) << "ended: no later invocation reaches it";
    EXPECT_EQ(notice.Count(), 0u);
}

}  // namespace
}  // namespace gorvane::services
