#pragma once
// Races a task against a timeout on the unscaled frame clock and against a
// cancellation token. Main thread.
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "Platform/Tasks/Awaitables.h"
#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/CompletionSource.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::gameserver::detail {

template <class T>
struct RaceState {
    tasks::CompletionSource<T> source;
    std::shared_ptr<tasks::CancellationTokenSource> timer =
        std::make_shared<tasks::CancellationTokenSource>();
    tasks::CancellationRegistration cancelRegistration;
    bool timingOut = false;  // the timeout fired: a late outcome of the task is dropped

    void Finish() {
        timer->Cancel();
        cancelRegistration.Dispose();
    }
};

inline tasks::Task<void> RunTimeoutTimer(std::shared_ptr<tasks::CancellationTokenSource> stop,
                                         double seconds, std::function<void()> fire) {
    try {
        co_await tasks::DelayUnscaled(seconds, stop->Token());
    } catch (const tasks::OperationCanceledException&) {
        co_return;
    }
    fire();
}

// Completes as `task` does, unless `seconds` pass first (no limit when 0 or
// less): then fails with what `onTimeout` returns (it may also clean up); or
// unless `token` is canceled: then fails with OperationCanceledException. A
// late outcome of `task` is dropped (and counts as observed).
template <class T>
tasks::Task<T> WithTimeout(tasks::Task<T> task, double seconds, tasks::CancellationToken token,
                           std::function<std::exception_ptr()> onTimeout) {
    if (task.IsCompleted())
        return task;
    auto state = std::make_shared<RaceState<T>>();
    std::weak_ptr<RaceState<T>> weak = state;
    tasks::Task<T> result = state->source.GetTask();

    if (token.CanBeCanceled()) {
        state->cancelRegistration = token.Register([weak] {
            if (auto s = weak.lock()) {
                s->timer->Cancel();
                s->source.TrySetCanceled();
            }
        });
    }
    if (seconds > 0 && !state->source.IsCompleted()) {
        RunTimeoutTimer(state->timer, seconds, [weak, onTimeout] {
            auto s = weak.lock();
            if (!s || s->source.IsCompleted())
                return;
            s->timingOut = true;
            s->cancelRegistration.Dispose();
            std::exception_ptr failure = onTimeout();
            s->source.TrySetException(failure);
        }).Forget();
    }
    std::weak_ptr<tasks::detail::TaskState<T>> weakTask = task.State();
    task.OnCompleted([state, weakTask] {
        auto outcome = weakTask.lock();
        if (!outcome)
            return;
        outcome->observed = true;
        if (state->timingOut)
            return;
        state->Finish();
        if (outcome->error) {
            state->source.TrySetException(outcome->error);
        } else if constexpr (std::is_void_v<T>) {
            state->source.TrySetResult();
        } else {
            state->source.TrySetResult(*outcome->value);
        }
    });
    return result;
}

}  // namespace gorvane::gameserver::detail
