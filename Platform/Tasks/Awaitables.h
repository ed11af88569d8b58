#pragma once
// The waits of the task layer. Each must be awaited on the main thread of a
// world with an installed Scheduler (SwitchToMainThread excepted).
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Scheduler.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::tasks {

class DelayAwaiter {
public:
    DelayAwaiter(double seconds, bool realTime, CancellationToken token)
        : _seconds(seconds), _realTime(realTime), _token(std::move(token)) {}
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

private:
    double _seconds;
    bool _realTime;
    CancellationToken _token;
    std::shared_ptr<bool> _canceled;
    CancellationRegistration _registration;
    bool _canceledBeforeStart = false;
};

// Frame-timed delay on the scaled game clock, measured at frame starts.
inline DelayAwaiter Delay(int milliseconds, CancellationToken token = {}) {
    return DelayAwaiter(milliseconds / 1000.0, false, std::move(token));
}
inline DelayAwaiter DelaySeconds(double seconds, CancellationToken token = {}) {
    return DelayAwaiter(seconds, false, std::move(token));
}
// Delay on the unscaled clock (not slowed by the time scale).
inline DelayAwaiter DelayUnscaled(double seconds, CancellationToken token = {}) {
    return DelayAwaiter(seconds, true, std::move(token));
}
// Wall-clock delay that resumes on the main thread. Headless and in tests the
// wall clock is the engine's real-time clock, which the virtual clock drives.
inline DelayAwaiter WallDelay(int milliseconds, CancellationToken token = {}) {
    return DelayAwaiter(milliseconds / 1000.0, true, std::move(token));
}

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};
// Resumes at the start of the next frame.
inline NextFrameAwaiter NextFrame() {
    return {};
}

struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};
// Resumes after every component of the current frame has ticked.
inline EndOfFrameAwaiter EndOfFrame() {
    return {};
}

class WaitUntilAwaiter {
public:
    WaitUntilAwaiter(std::function<bool()> predicate, CancellationToken token)
        : _predicate(std::move(predicate)), _token(std::move(token)) {}
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume();

private:
    std::function<bool()> _predicate;
    CancellationToken _token;
    std::shared_ptr<bool> _canceled;
    std::shared_ptr<std::exception_ptr> _error;
    CancellationRegistration _registration;
    bool _canceledBeforeStart = false;
};
// Polls `predicate` at each frame start; resumes once it is true.
inline WaitUntilAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {}) {
    return WaitUntilAwaiter(std::move(predicate), std::move(token));
}

// Reads the scheduler once, when it is made.
struct MainThreadAwaiter {
    SchedulerHandle _main;
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};
// Continues on the main thread: at once when already there, else at the next
// frame start. Any thread; `main` is a handle taken on the main thread.
inline MainThreadAwaiter SwitchToMainThread(SchedulerHandle main) {
    return {std::move(main)};
}
// The same on the installed scheduler.
inline MainThreadAwaiter SwitchToMainThread() {
    return {Scheduler::InstalledHandle()};
}

// Completes when every task has completed; rethrows the first failure (in
// argument order) after all have ended.
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            results.push_back(co_await task);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    co_return results;
}

template <class... Ts>
Task<void> WhenAll(Task<Ts>... tasks) {
    std::vector<Task<void>> all;
    (all.push_back([](Task<Ts> t) -> Task<void> { co_await t; }(std::move(tasks))), ...);
    co_await WhenAll(std::move(all));
}

}  // namespace gorvane::tasks
