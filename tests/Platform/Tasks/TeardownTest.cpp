#include <gtest/gtest.h>

#include <memory>

#include "Platform/Services/ServiceLocator.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/CompletionSource.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tasks {
namespace {

// A service that completes what it handed out when it goes, as services do
// with their pending requests.
class Pending {
public:
    ~Pending() { source.TrySetCanceled(); }
    CompletionSource<int> source;
};

struct Counters {
    int resumed = 0;
};

Task<void> WaitFor(Task<int> task, std::shared_ptr<Counters> counters) {
    try {
        co_await task;
    } catch (const OperationCanceledException&) {
    }
    ++counters->resumed;  // touches the frame after the wait
}

Task<void> WaitAFrameThenFor(Task<int> task, std::shared_ptr<Counters> counters) {
    co_await NextFrame();
    co_await WaitFor(task, counters);
}

class TeardownTest : public gorvane::testing::WorldTest {};

// The world destroys the suspended frames first and the locator's services
// after; a service destructor that completes what a destroyed frame awaited
// must not resume that frame.
TEST_F(TeardownTest, AFrameDestroyedAtTeardownIsNotResumedByALaterCompletion) {
    auto pending = std::make_shared<Pending>();
    locator().Register<Pending>(pending);
    auto counters = std::make_shared<Counters>();
    Task<void> direct = WaitFor(pending->source.GetTask(), counters);
    Task<void> nested = WaitAFrameThenFor(pending->source.GetTask(), counters);
    Step();
    pending.reset();
    TeardownWorld();
    EXPECT_EQ(counters->resumed, 0);
    EXPECT_EQ(SuspendedFrameCount(), 0u);
}

TEST_F(TeardownTest, NoWaitResumesOnceTheWorldIsTornDown) {
    auto counters = std::make_shared<Counters>();
    [](std::shared_ptr<Counters> c) -> Task<void> {
        co_await NextFrame();
        ++c->resumed;
    }(counters)
                                           .Forget();
    [](std::shared_ptr<Counters> c) -> Task<void> {
        co_await Delay(10);
        ++c->resumed;
    }(counters)
                                           .Forget();
    TeardownWorld();
    Step(3);  // frames after the teardown find nothing to resume
    EXPECT_EQ(counters->resumed, 0);
}

}  // namespace
}  // namespace gorvane::tasks
