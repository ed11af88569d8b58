#pragma once
// The subscriptions of a test's listeners that live as long as the test: they
// end when the test ends (before the next one starts).
#include "Platform/Services/Subscription.h"

namespace gorvane::testing {

void KeepForTest(services::Subscription subscription);

}  // namespace gorvane::testing
