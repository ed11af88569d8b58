/*
 * Keeps subscriptions in one static list and empties it from a test event listener, which the
 * first KeepForTest call adds to GoogleTest, once per process.
 */
#include "tests/Support/TestSubscriptions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace gorvane::testing {
namespace {

std::vector<services::Subscription>& Kept() {
    static std::vector<services::Subscription> kept;
    return kept;
}

// Ends what the test kept once it has ended.
class EndKeptSubscriptions : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        // The local list is destroyed on return, so subscriptions end when Kept() is already
        // empty.
        auto ended = std::move(Kept());
        Kept().clear();
    }
};

}  // namespace

void KeepForTest(services::Subscription subscription) {
    static const bool registered = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new EndKeptSubscriptions);
        return true;
    }();
    (void)registered;
    Kept().push_back(std::move(subscription));
}

}  // namespace gorvane::testing
