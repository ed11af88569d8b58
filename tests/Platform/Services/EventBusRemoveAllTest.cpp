// Removing every listener of a type, from outside a delivery and from inside one.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Services/EventBus.h"

namespace gorvane::services {
namespace {

struct SearchDone {};
struct Reset {};

TEST(EventBusRemoveAllTest, RemovingEveryListenerOfATypeDuringItsDeliveryStopsTheRest) {
    EventBus bus;
    std::vector<int> calls;
    bus.Subscribe<SearchDone>([&](const SearchDone&) {
        calls.push_back(1);
        bus.RemoveAll<SearchDone>();  // a panel disposing while it hears the event
    });
    bus.Subscribe<SearchDone>([&](const SearchDone&) { calls.push_back(2); });
    bus.Subscribe<Reset>([&](const Reset&) { calls.push_back(3); });

    EXPECT_EQ(bus.Invoke(SearchDone{}), RaiseResult::Delivered);
    EXPECT_EQ(calls, (std::vector<int>{1})) << "the listeners removed meanwhile are skipped";
    EXPECT_EQ(bus.ListenerCount<SearchDone>(), 0u);
    bus.Invoke(SearchDone{});
    bus.Invoke(Reset{});
    EXPECT_EQ(calls, (std::vector<int>{1, 3})) << "another type keeps its listeners";

    // A listener added after the removal hears the next raise; removing an unknown type is
    // harmless.
    bus.Subscribe<SearchDone>([&](const SearchDone&) { calls.push_back(4); });
    bus.RemoveAll<int>();
    bus.Invoke(SearchDone{});
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace gorvane::services
