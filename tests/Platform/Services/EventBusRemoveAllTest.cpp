// Ending every listener of a set, from outside a delivery and from inside one.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Services/EventBus.h"

namespace gorvane::services {
namespace {

struct SearchDone {};
struct Reset {};

TEST(EventBusRemoveAllTest, EndingASetDuringADeliveryStopsItsRestAndSparesOtherListeners) {
    EventBus bus;
    std::vector<int> calls;
    ListenerSet panel;
    ListenerSet sibling;
    panel += bus.Connect<SearchDone>([&](const SearchDone&) {
        calls.push_back(1);
        panel.RemoveAll();  // a panel disposing while it hears the event
    });
    panel += bus.Connect<SearchDone>([&](const SearchDone&) { calls.push_back(2); });
    panel += bus.Connect<Reset>([&](const Reset&) { calls.push_back(3); });
    sibling += bus.Connect<SearchDone>([&](const SearchDone&) { calls.push_back(5); });

    EXPECT_EQ(bus.Invoke(SearchDone{}), RaiseResult::Delivered);
    EXPECT_EQ(calls, (std::vector<int>{1, 5}))
        << "the panel's listeners ended meanwhile are skipped; its sibling's still hear it";
    EXPECT_EQ(bus.ListenerCount<SearchDone>(), 1u);
    bus.Invoke(Reset{});
    EXPECT_EQ(calls, (std::vector<int>{1, 5})) << "the whole set ended, every type";

    // A listener added after the end hears the next raise.
    panel += bus.Connect<SearchDone>([&](const SearchDone&) { calls.push_back(4); });
    bus.Invoke(SearchDone{});
    EXPECT_EQ(calls, (std::vector<int>{1, 5, 5, 4}));
}

}  // namespace
}  // namespace gorvane::services
