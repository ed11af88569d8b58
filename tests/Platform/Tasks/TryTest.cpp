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
    Outcome<int> outcome = co_await Try(task);
    if (outcome.Canceled())
        co_return "canceled";
    if (!outcome)
        co_return "failed: " + outcome.Message();
    co_return "got " + std::to_string(*outcome);
}

TEST_F(TryTest, GivesTheValueOrTheFailureWithoutThrowing) {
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
    throw 42;
}

TEST_F(TryTest, VoidTasksAndForeignExceptionsHaveOneText) {
    Task<void> failing = Fails();
    Task<std::string> text = [](Task<void> t) -> Task<std::string> {
        Outcome<void> outcome = co_await Try(t);
        co_return outcome.Ok() ? std::string("ok") : outcome.Message();
    }(failing);
    EXPECT_EQ(Await(text), "Unknown failure");
    EXPECT_EQ(ErrorText(std::make_exception_ptr(std::logic_error("bad"))), "bad");
    EXPECT_EQ(ErrorText(nullptr), "");
    try {
        throw std::runtime_error("inside");
    } catch (...) {
        EXPECT_EQ(CurrentErrorText(), "inside");
    }
}

}  // namespace
}  // namespace gorvane::tasks
