/*
 * Turns tasks of different ends into Outcome values with Try and checks the text each one leads
 * to. Helper coroutines build a task, wait for Try on it and return a string, so a failure that
 * leaked out as an exception would show up as a failed summary. The coroutines run at once up to
 * their first wait; Await then takes them to their end. Covered are values, thrown failures,
 * cancellation, an empty task, and calls that throw before they give a task.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Try.h"
#include "Platform/Tasks/Unobserved.h"
#include "tests/Support/WorldFixture.h"

namespace gorvane::tasks {
namespace {

class TryTest : public gorvane::testing::WorldTest {};

Task<int> Later(int value, bool fail) {
    co_await NextFrame();
    if (fail)
        throw std::runtime_error("the server said no");
    co_return value;
}

Task<std::string> Summarise(Task<int> task) {
    // Cancellation is asked for before the general test for a value, so that it gets its own text
    // and not a "failed: " one.
    Outcome<int> outcome = co_await Try(task);
    if (outcome.Canceled())
        co_return "canceled";
    if (!outcome)
        co_return "failed: " + outcome.Message();
    co_return "got " + std::to_string(*outcome);
}

TEST_F(TryTest, GivesTheValueOrTheFailureWithoutThrowing) {
    // Taken before any task exists: the last check compares with this count, so failures left by
    // other tests do not matter.
    const std::size_t unobserved = UnobservedFailureCount();
    CompletionSource<int> canceled;
    struct Case {
        Task<int> task;
        std::string expected;
    } cases[] = {
        {Later(3, false), "got 3"},
        {Later(3, true), "failed: the server said no"},
        {FromResult(7), "got 7"},
        {canceled.GetTask(), "canceled"},
        {Task<int>(), "failed: Try of an empty task"},
    };
    // The table already holds this source's task, so the cancellation reaches a task that was
    // handed out while still pending.
    canceled.TrySetCanceled();
    for (auto& c : cases) {
        Task<std::string> summary = Summarise(c.task);
        EXPECT_EQ(Await(summary), c.expected);
    }
    // A failure read through Try counts as observed.
    EXPECT_EQ(UnobservedFailureCount(), unobserved);
}

Task<void> Fails() {
    co_await NextFrame();
    // An int is no std::exception and carries no message, so Message() falls back to "Unknown
    // failure", or to the text given to it.
    throw 42;
}

TEST_F(TryTest, VoidTasksAndForeignExceptionsHaveOneText) {
    Task<void> failing = Fails();
    // The task comes in as a parameter, which the coroutine frame keeps; a capture would die with
    // the temporary lambda.
    Task<std::string> text = [](Task<void> t) -> Task<std::string> {
        Outcome<void> outcome = co_await Try(t);
        co_return outcome.Ok() ? std::string("ok")
                               : outcome.Message() + " / " + outcome.Message("no text");
    }(failing);
    EXPECT_EQ(Await(text), "Unknown failure / no text");
    EXPECT_EQ(ErrorText(std::make_exception_ptr(std::logic_error("bad"))), "bad");
    EXPECT_EQ(ErrorText(nullptr), "");
    try {
        throw std::runtime_error("inside");
    } catch (...) {
        // Read inside the handler, where the exception is still the current one.
        EXPECT_EQ(CurrentErrorText(), "inside");
    }
}

// Try of a call: what the call throws before it gives a task fails the outcome the
// way the task's own failure does; the call runs before the wait starts.
Task<std::string> SummariseCall(bool throwFirst, bool fail, std::string* log) {
    Outcome<int> outcome = co_await Try([&] {
        log->append("call ");
        if (throwFirst)
            throw std::invalid_argument("no client");
        return Later(5, fail);
    });
    log->append("resumed");
    co_return outcome ? "got " + std::to_string(*outcome) : "failed: " + outcome.Message();
}

TEST_F(TryTest, ACallThatThrowsFailsItsOutcome) {
    const struct {
        bool throwFirst;
        bool fail;
        std::string expected;
    } cases[] = {
        {false, false, "got 5"},
        {false, true, "failed: the server said no"},
        {true, false, "failed: no client"},
    };
    for (const auto& c : cases) {
        std::string log;
        Task<std::string> summary = SummariseCall(c.throwFirst, c.fail, &log);
        // No frame has run yet. A throwing call leaves nothing to wait for, so both words are
        // there; otherwise the coroutine is suspended until Later gets its next frame.
        EXPECT_EQ(log, c.throwFirst ? "call resumed" : "call ");
        EXPECT_EQ(Await(summary), c.expected);
        EXPECT_EQ(log, "call resumed");
    }
}

}  // namespace
}  // namespace gorvane::tasks
