/*
 * Exercises coroutine tasks, their awaitables and the scheduler behind them, with the tests
 * advancing time frame by frame through Step. A task runs at once up to its first wait. After that
 * it is resumed during a Step when a delay, a frame, a polled predicate or a hop to the main
 * thread is ready, or directly inside the call that completes or cancels what it waits on. The
 * coroutines report through pointers to the tests' locals, which therefore have to outlive every
 * resumption. The last tests cover failures nobody observes and what keeps a suspended frame and
 * its object alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Unobserved.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tasks {
namespace {

using gorvane::testing::WorldTest;

class TasksTest : public WorldTest {};

// Writes 1 before the wait and 2 after it, so the trace shows how far the body has come.
Task<int> DelayThenReturn(int ms, int value, std::vector<int>* trace) {
    trace->push_back(1);
    co_await Delay(ms);
    trace->push_back(2);
    co_return value;
}

TEST_F(TasksTest, RunsEagerlyUntilTheFirstWaitAndResumesWhenTheDelayIsDue) {
    std::vector<int> trace;
    Task<int> task = DelayThenReturn(500, 7, &trace);
    EXPECT_EQ(trace, std::vector<int>{1});
    EXPECT_FALSE(task.IsCompleted());

    Step(29);  // 29/60 s < 0.5 s
    EXPECT_FALSE(task.IsCompleted());
    Step(1);  // exactly 0.5 s
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 7);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
}

Task<void> AwaitDelay(int ms, CancellationToken token, bool* canceled) {
    try {
        co_await Delay(ms, token);
    } catch (const OperationCanceledException&) {
        *canceled = true;
    }
}

TEST_F(TasksTest, CancelingADelayResumesWithOperationCanceled) {
    CancellationTokenSource source;
    bool canceled = false;
    Task<void> task = AwaitDelay(1000, source.Token(), &canceled);
    Step(3);
    // Resumes the waiting coroutine inside the call, as no Step lies between this and the checks.
    source.Cancel();
    EXPECT_TRUE(canceled);
    EXPECT_TRUE(task.IsCompleted());
    // 120 frames are 2 s, well past the second the delay was due after.
    Step(120);  // the stale timer entry is skipped
    EXPECT_EQ(engine().scheduler().PendingTimerCount(), 0u);

    bool canceledFirst = false;
    // The source stays canceled, so a token taken from it now is canceled from the start and the
    // wait never suspends.
    Task<void> late = AwaitDelay(1000, source.Token(), &canceledFirst);
    EXPECT_TRUE(canceledFirst) << "an already canceled token fails the wait at once";
    EXPECT_TRUE(late.IsCompleted());
}

// A server's ended matches cancel thousands of long delays: their entries leave the timer queue
// at once instead of when they would have come due, and the live timers keep their order.
TEST_F(TasksTest, CanceledDelaysLeaveTheTimerQueueAndLiveOnesKeepTheirOrder) {
    CancellationTokenSource source;
    std::vector<Task<void>> canceled;
    // A fixed array, so the address given to each coroutine stays valid while the others are
    // started.
    bool flags[200] = {};
    std::vector<int> trace;
    // Started before sooner but due after it, so the order of creation cannot pass for the order
    // of due times.
    Task<int> later = DelayThenReturn(1000, 2, &trace);
    for (int i = 0; i < 200; ++i)
        canceled.push_back(AwaitDelay(60000 + i, source.Token(), &flags[i]));
    Task<int> sooner = DelayThenReturn(500, 1, &trace);
    source.Cancel();
    Step(1);
    EXPECT_EQ(engine().scheduler().PendingTimerCount(), 2u) << "only the live delays stay";
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](bool f) { return f; }));
    // 31 frames in all, about 0.517 s: past the 500 ms delay but short of the 1000 ms one, which
    // the next 30 frames pass.
    Step(30);
    EXPECT_TRUE(sooner.IsCompleted());
    EXPECT_FALSE(later.IsCompleted());
    Step(30);
    EXPECT_TRUE(later.IsCompleted());
    EXPECT_EQ(engine().scheduler().PendingTimerCount(), 0u);
}

Task<void> CountFrames(int* frames) {
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame();
        ++*frames;
    }
}

// Never ends by itself. If a zero delay came due within the same frame, a Step would loop here
// without returning.
Task<void> SpinWithZeroDelay(int* spins) {
    for (;;) {
        co_await Delay(0);
        ++*spins;
    }
}

TEST_F(TasksTest, NextFrameAndZeroDelaysYieldOneFrameAtATime) {
    int frames = 0;
    Task<void> task = CountFrames(&frames);
    EXPECT_EQ(frames, 0);
    Step();
    EXPECT_EQ(frames, 1);
    Step(2);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(task.IsCompleted());

    int spins = 0;
    SpinWithZeroDelay(&spins).Forget();
    Step(5);
    EXPECT_EQ(spins, 5) << "work scheduled for now during a frame waits for the next frame";
}

TEST_F(TasksTest, WaitForWorkReturnsOnceTheNextFrameHasSomethingToDo) {
    Scheduler& scheduler = engine().scheduler();
    constexpr std::chrono::hours kLongest{1};  // any wait this test makes would hang it
    // A post from another thread wakes the wait (or is already there when it starts).
    std::thread poster([handle = scheduler.Handle()] { handle.Post([] {}); });
    // True means posted work is there; the waits further down return false, as only a frame waiter
    // or a due timer ended them.
    EXPECT_TRUE(scheduler.WaitForWork(kLongest));
    poster.join();
    // Runs the post, which would otherwise still be queued and turn the next result into true.
    Step();
    // A next-frame waiter (at most a millisecond's wait) or a timer that is due: no posted
    // work.
    int frames = 0;
    Task<void> counting = CountFrames(&frames);
    EXPECT_FALSE(scheduler.WaitForWork(kLongest));
    Step(3);
    ASSERT_TRUE(counting.IsCompleted());
    std::vector<int> trace;
    Task<int> delayed = DelayThenReturn(0, 1, &trace);
    EXPECT_FALSE(scheduler.WaitForWork(kLongest));
    Step();
    EXPECT_TRUE(delayed.IsCompleted());
}

// Taken by value and moved on, so the predicate does not depend on the caller's temporary, which
// is gone after the call.
Task<void> WaitFor(std::function<bool()> predicate) {
    co_await WaitUntil(std::move(predicate));
}

TEST_F(TasksTest, WaitUntilPollsEachFrameAndPassesOnAPredicateFailure) {
    bool flag = false;
    Task<void> task = WaitFor([&] { return flag; });
    Step(10);
    EXPECT_FALSE(task.IsCompleted());
    flag = true;
    Step();
    EXPECT_TRUE(task.IsCompleted());

    int calls = 0;
    Task<void> failing = WaitFor([&]() -> bool {
        // Two polls answer false and the third throws; five frames are enough to get there, and
        // Result rethrows what the predicate threw.
        if (++calls == 3)
            throw std::runtime_error("predicate broke");
        return false;
    });
    Step(5);
    ASSERT_TRUE(failing.IsCompleted());
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

// The message is a copy in the frame because it is read after the delay, when a caller's temporary
// would no longer exist.
Task<int> FailAfter(int ms, std::string message) {
    co_await Delay(ms);
    throw std::runtime_error(message);
    co_return 0;
}

TEST_F(TasksTest, WhenAllWaitsForEveryTaskAndRethrowsTheFirstFailure) {
    std::vector<int> trace;
    std::vector<Task<int>> tasks;
    // First in the list but second to fail, at 100 ms against 50 ms. The failure passed on is
    // therefore chosen by position in the list and not by time.
    tasks.push_back(FailAfter(100, "first"));
    tasks.push_back(DelayThenReturn(300, 2, &trace));
    tasks.push_back(FailAfter(50, "second"));
    Task<std::vector<int>> all = WhenAll(std::move(tasks));
    StepSeconds(0.2);
    EXPECT_FALSE(all.IsCompleted()) << "one task is still running";
    StepSeconds(0.2);
    ASSERT_TRUE(all.IsCompleted());
    try {
        all.Result();
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
}

Task<int> AwaitSource(Task<int> inner) {
    // The await binds tighter than the plus, so this adds 1 to the awaited result: 41 becomes 42.
    co_return co_await inner + 1;
}

TEST_F(TasksTest, CompletionSourceCompletesItsAwaitersOnce) {
    CompletionSource<int> source;
    Task<int> a = AwaitSource(source.GetTask());
    Task<int> b = AwaitSource(source.GetTask());
    EXPECT_TRUE(source.TrySetResult(41));
    // The second attempt is refused and leaves the first result in place for both awaiters.
    EXPECT_FALSE(source.TrySetResult(0));
    EXPECT_EQ(a.Result(), 42);
    EXPECT_EQ(b.Result(), 42);
}

TEST_F(TasksTest, UnobservedFailuresAreLoggedButCancellationsAreNot) {
    // The count runs on across tests, so only the difference from here is meaningful.
    const std::size_t before = UnobservedFailureCount();
    FailAfter(10, "nobody awaited me").Forget();
    { auto dropped = FailAfter(10, "dropped on the floor"); }
    // Two frames are about 33 ms, which is past both 10 ms delays. A task whose handle was merely
    // dropped counts just like a forgotten one.
    Step(2);
    EXPECT_EQ(UnobservedFailureCount(), before + 2);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "Unobserved task failure: nobody awaited me"));
    EXPECT_TRUE(logs.Contains(log::Level::Error, "dropped on the floor"));

    CancellationTokenSource source;
    bool canceled = false;
    // Two forms of cancellation follow: this coroutine catches its own, while AwaitSource lets the
    // canceled wait end it.
    AwaitDelay(1000, source.Token(), &canceled).Forget();
    CompletionSource<int> canceledSource;
    AwaitSource(canceledSource.GetTask()).Forget();
    canceledSource.TrySetCanceled();
    source.Cancel();
    EXPECT_EQ(UnobservedFailureCount(), before + 2);
}

Task<void> HopToMain(std::thread::id* resumedOn) {
    co_await SwitchToMainThread();
    *resumedOn = std::this_thread::get_id();
}

TEST_F(TasksTest, SwitchToMainThreadFromAnotherThreadResumesAtTheNextFrame) {
    std::thread::id resumedOn;
    Task<void> task;
    // The task is assigned on the worker and read here only after the join, which orders the two
    // accesses.
    std::thread worker([&] { task = HopToMain(&resumedOn); });
    worker.join();
    EXPECT_FALSE(task.IsCompleted());
    Step();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

class Owner : public std::enable_shared_from_this<Owner> {
public:
    // The counter lives outside the object, so a test can read it after the object is gone.
    explicit Owner(int* counter) : _counter(counter) {}
    Task<void> WorkLater() {
        co_await Delay(100);
        ++_value;  // touches the object after the wait
        ++*_counter;
    }

private:
    int* _counter;
    int _value = 0;
};

TEST_F(TasksTest, AMemberCoroutineKeepsItsObjectAliveUntilItEnds) {
    int counter = 0;
    auto owner = std::make_shared<Owner>(&counter);
    std::weak_ptr<Owner> weak = owner;
    owner->WorkLater().Forget();
    // Drops the only reference the test itself holds, leaving the suspended frame as the owner.
    owner.reset();
    EXPECT_FALSE(weak.expired()) << "the suspended coroutine holds the object";
    StepSeconds(0.2);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(weak.expired()) << "released when the coroutine ends";
}

TEST_F(TasksTest, TeardownDestroysFramesThatWillNeverResume) {
    int counter = 0;
    auto owner = std::make_shared<Owner>(&counter);
    std::weak_ptr<Owner> weak = owner;
    owner->WorkLater().Forget();
    // Never completed, so one frame waits on a source and the other on a timer; teardown has to
    // free both kinds.
    CompletionSource<int> never;
    AwaitSource(never.GetTask()).Forget();
    owner.reset();
    EXPECT_GE(SuspendedFrameCount(), 2u);
    TeardownWorld();
    EXPECT_EQ(SuspendedFrameCount(), 0u);
    EXPECT_TRUE(weak.expired());
    // Zero shows that the frame was destroyed where it stood and not resumed to its end.
    EXPECT_EQ(counter, 0);
}

}  // namespace
}  // namespace gorvane::tasks
