/*
 * Checks that work spawned on an owner runs on only while that owner lives. Most tests start a
 * coroutine, hand it to the owner's scope with Spawn, destroy or dispose the owner during a wait,
 * and only then let the wait finish. Strings in a trace, or a flag, show whether any code ran
 * after that point. Completion sources give the tests control over this order, while delays need
 * the world to be stepped. The rest covers which failures reach the unobserved-failure hook and
 * how Join waits for running work.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Services/ScopedService.h"
#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Scope.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tasks/Unobserved.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tasks {
namespace {

using gorvane::testing::WorldTest;

// A component whose work waits on answers the test gives by hand, so a test
// decides when each wait ends relative to the component's destruction.
class Worker : public engine::Component {
public:
    std::vector<std::string> trace;
    CompletionSource<int> outer;
    CompletionSource<int> inner;

    Task<void> Run() {
        // Catches everything, a thrown cancellation included, so a missing "catch" entry proves
        // that nothing was thrown into this body.
        try {
            trace.push_back("run");
            const int child = co_await Child();
            trace.push_back("after child " + std::to_string(child));
            const int answer = co_await outer.GetTask();
            trace.push_back("after outer " + std::to_string(answer));
        } catch (...) {
            trace.push_back("catch");
        }
    }
    // The same child awaited through Try: held to the scope as well.
    Task<void> RunWithTry() {
        const Outcome<int> child = co_await Try(Child());
        // A child that did not succeed would be traced as -1, so a body resumed with a failed
        // outcome cannot go unnoticed.
        trace.push_back("after try " + std::to_string(child ? *child : -1));
    }
    // A member coroutine awaited by spawned work: held to the same scope.
    Task<int> Child() {
        const int answer = co_await inner.GetTask();
        trace.push_back("child after inner");
        co_return answer;
    }
    Task<void> FailLater() {
        co_await Delay(100);
        throw std::runtime_error("worker broke");
    }
    Task<void> Sleep(int ms) {
        co_await Delay(ms);
        trace.push_back("slept " + std::to_string(ms));
    }
};

// Another owner's coroutine awaited by the worker's spawned work.
class Other : public engine::Component {
public:
    bool ranOn = false;
    Task<int> Fetch(CompletionSource<int>& answer) {
        const int value = co_await answer.GetTask();
        ranOn = true;
        co_return value;
    }
};

class ScopeTest : public WorldTest {
protected:
    std::shared_ptr<engine::GameObject> object = engine::GameObject::Create("worker");
    // Held here as well as by the object, so a test can still read the trace and complete the
    // sources after destroying the object.
    std::shared_ptr<Worker> worker = object->AddComponent<Worker>();
};

TEST_F(ScopeTest, DestroyedOwnerEndsItsWorkAndNestedMemberCoroutinesAsCanceled) {
    const std::size_t framesBefore = SuspendedFrameCount();
    // Runs at once as far as the wait inside Child, so the scope takes over work that is already
    // suspended two frames deep.
    Task<void> run = worker->Run();
    worker->Spawn(run);
    EXPECT_EQ(SuspendedFrameCount(), framesBefore + 2) << "Run waits on Child, Child on inner";

    const CancellationToken token = worker->DestroyCancellationToken();
    engine::GameObject::Destroy(object);
    EXPECT_TRUE(token.IsCancellationRequested()) << "the destroy token is the scope's token";

    // The answer arrives as an ordinary value after the owner went, and even so neither frame may
    // resume with it.
    worker->inner.TrySetResult(3);
    EXPECT_EQ(worker->trace, std::vector<std::string>{"run"})
        << "neither the child nor its awaiter runs on, and no catch block runs";
    EXPECT_TRUE(run.IsCanceled());
    EXPECT_EQ(SuspendedFrameCount(), framesBefore) << "both frames are freed";
    EXPECT_EQ(worker->OwnerScope().ActiveCount(), 0u);
}

TEST_F(ScopeTest, AChildAwaitedThroughTryIsHeldToTheScope) {
    Task<void> run = worker->RunWithTry();
    worker->Spawn(run);
    engine::GameObject::Destroy(object);
    worker->inner.TrySetResult(4);
    // RunWithTry writes only after its wait, so even a canceled outcome passed to it would leave
    // an entry here.
    EXPECT_TRUE(worker->trace.empty());
    EXPECT_TRUE(run.IsCanceled());
}

TEST_F(ScopeTest, AFailureAfterTheOwnerWentIsReportedOnceInsteadOfResumingItsHandler) {
    struct Case {
        const char* name;
        Task<void> (Worker::*start)();
        // The expected entries differ because Run writes "run" before its first wait and
        // RunWithTry writes nothing before it.
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"a catch block", &Worker::Run, {"run"}},
        {"a Try", &Worker::RunWithTry, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> reported;
        SetUnobservedFailureHook([&](const std::string& what) { reported.push_back(what); });
        // Every case destroys its owner, so each needs a new one.
        auto owner = engine::GameObject::Create("owner");
        auto gone = owner->AddComponent<Worker>();
        Task<void> run = (gone.get()->*c.start)();
        gone->Spawn(run);
        engine::GameObject::Destroy(owner);
        // Fails the wait only after the destruction, when no handler of the owner may run to
        // receive the exception.
        gone->inner.TrySetException(std::make_exception_ptr(std::runtime_error("late")));
        EXPECT_EQ(gone->trace, c.trace) << "no code after the wait runs for an owner that went";
        EXPECT_EQ(reported, std::vector<std::string>{"late"})
            << "the failure is not lost: it is reported once, not again by the outer frame";
        EXPECT_TRUE(run.IsCanceled());
        // The hook refers to the local vector, so it must be removed before that vector goes out
        // of scope.
        SetUnobservedFailureHook({});
    }
}

TEST_F(ScopeTest, LiveOwnerRunsOnAndAnotherOwnersCoroutineIsNotHeldToTheScope) {
    auto other = engine::GameObject::Create("other")->AddComponent<Other>();
    CompletionSource<int> answer;
    bool after = false;
    Task<int> fetch = other->Fetch(answer);
    // The state is passed as parameters because those are copied into the coroutine frame.
    // Captures would live in the closure, a temporary that is gone after this statement while the
    // coroutine is still suspended.
    worker->Spawn([](std::shared_ptr<Worker> self, Task<int> fetch, bool* after) -> Task<void> {
        co_await fetch;
        self->trace.push_back("lambda ran on");
        *after = true;
    }(worker, fetch, &after));
    Task<void> run = worker->Run();
    worker->Spawn(run);
    // Completes Child, which lets Run go on to its second wait; the next line ends that one too.
    // Both resume without a Step.
    worker->inner.TrySetResult(1);
    worker->outer.TrySetResult(2);
    EXPECT_TRUE(run.IsCompleted());
    EXPECT_EQ(worker->trace, (std::vector<std::string>{"run", "child after inner", "after child 1",
                                                       "after outer 2"}));

    engine::GameObject::Destroy(object);
    // Fetch belongs to the other component and resumes with 5, but the lambda waiting on it was
    // spawned by the destroyed worker and stays stopped.
    answer.TrySetResult(5);
    EXPECT_TRUE(other->ranOn) << "the other owner's work is its own";
    EXPECT_EQ(fetch.Result(), 5);
    EXPECT_FALSE(after) << "the spawned lambda itself does not run on";
}

TEST_F(ScopeTest, FailuresAreReportedAndCancellationIsNot) {
    std::vector<std::string> reported;
    SetUnobservedFailureHook([&](const std::string& what) { reported.push_back(what); });
    worker->Spawn(worker->FailLater());
    StepSeconds(0.2);
    EXPECT_EQ(reported, std::vector<std::string>{"worker broke"});

    worker->Spawn(worker->FailLater());
    // Destroyed during the 100 ms delay, so the throw is never reached and the earlier report
    // remains the only one.
    engine::GameObject::Destroy(object);
    StepSeconds(0.2);
    EXPECT_EQ(reported.size(), 1u) << "work ended by its owner's destruction is not a failure";
    SetUnobservedFailureHook({});
}

TEST_F(ScopeTest, JoinWaitsForEveryInFlightTask) {
    EXPECT_TRUE(worker->OwnerScope().Join().IsCompleted()) << "nothing running";
    worker->Spawn(worker->Sleep(100));
    worker->Spawn(worker->Sleep(300));
    Task<void> joined = worker->OwnerScope().Join();
    // At 0.2 s the 100 ms sleeper is done and the 300 ms one is not, so one task stays active; at
    // 0.4 s both are done.
    StepSeconds(0.2);
    EXPECT_FALSE(joined.IsCompleted());
    EXPECT_EQ(worker->OwnerScope().ActiveCount(), 1u);
    StepSeconds(0.2);
    EXPECT_TRUE(joined.IsCompleted());
    EXPECT_EQ(worker->trace, (std::vector<std::string>{"slept 100", "slept 300"}));
}

class Service : public std::enable_shared_from_this<Service>,
                public services::ScopedService<Service> {
public:
    bool ranOn = false;
    void Start(CompletionSource<int>& answer) { Spawn(Wait(answer)); }
    // The reference is used only before the first suspension, to fetch the task to wait on.
    Task<void> Wait(CompletionSource<int>& answer) {
        co_await answer.GetTask();
        ranOn = true;
    }
};

TEST_F(ScopeTest, DisposedServiceEndsItsSpawnedWork) {
    auto service = std::make_shared<Service>();
    CompletionSource<int> first;
    CompletionSource<int> second;
    service->Start(first);
    first.TrySetResult(1);
    EXPECT_TRUE(service->ranOn);

    // Cleared so that the second half can tell a new resumption from the first one.
    service->ranOn = false;
    service->Start(second);
    // The shared_ptr is still held here, so it is the disposal and not destruction that ends the
    // work.
    service->Dispose();
    second.TrySetResult(2);
    EXPECT_FALSE(service->ranOn);
}

}  // namespace
}  // namespace gorvane::tasks
