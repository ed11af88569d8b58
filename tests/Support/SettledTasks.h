#pragma once
// A task's result or failure once a fixture's settle function (which runs frames until its
// condition holds, false when it gave up) has seen it complete.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

#include "Platform/Tasks/Task.h"

namespace gorvane::testing {

// The result; throws std::runtime_error when the task did not complete.
template <class T, class Settle>
T SettledResult(const tasks::Task<T>& task, Settle&& settle) {
    if (!settle([&] { return task.IsCompleted(); }))
        throw std::runtime_error("task did not complete");
    return task.Result();
}

// The failure of a task that must fail (a test failure, and none, when it succeeded or did not
// end).
template <class T, class Settle>
std::exception_ptr SettledFailure(const tasks::Task<T>& task, Settle&& settle) {
    EXPECT_TRUE(settle([&] { return task.IsCompleted(); }));
    if (!task.IsCompleted())
        return nullptr;
    try {
        task.Result();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "the task succeeded";
    return nullptr;
}

}  // namespace gorvane::testing
