#pragma once
// Owner scopes for coroutines.
//
// An owner (a component, a scoped service) starts the work that belongs to it
// with Spawn(task). When the owner goes it closes its scope: from then on a
// spawned task does not run on. At its next resumption it ends as canceled
// instead of running the code after its wait (the frame's locals are
// destroyed), and so does every member coroutine of the same owner that it
// awaits, however deep. Code after a wait in such work therefore needs no
// liveness check, after a catch or a Try(...) as well: a frame whose awaited
// task failed (other than by cancellation) is not resumed with that failure
// either; the failure goes to the unobserved-failure log, once, so it is not
// lost. A failure other than cancellation that leaves a spawned task goes to
// the same log, as Forget() sends it. Cleanup that must run whatever happens
// does not belong after a wait in spawned work.
//
// Main thread only.
#include <cstddef>
#include <memory>
#include <utility>

#include "Platform/Tasks/Cancellation.h"
#include "Platform/Tasks/Task.h"

namespace gorvane::tasks {

class TaskScope {
public:
    TaskScope() : _state(std::make_shared<detail::ScopeState>()) {}
    // Closes the scope (its token is left as it is).
    ~TaskScope();
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;

    // The owner whose member coroutines, when awaited by spawned work, are
    // held to the scope as well. Set once, when the owner is shared.
    void SetOwner(std::weak_ptr<const void> owner);

    // Starts `task` (already running up to its first wait) in this scope.
    template <class T>
    void Spawn(const Task<T>& task) {
        if (task.IsValid())
            SpawnState(task.State());
    }

    // No spawned body runs again: each ends as canceled at its next resumption.
    void Close();
    // Close, then cancel the scope's token (its callbacks run once).
    void Cancel();
    bool IsClosed() const { return _state->closed; }

    // Canceled by Cancel (at once when the scope is canceled already).
    CancellationToken Token() const { return _state->source.Token(); }

    // How many spawned tasks have not ended yet.
    std::size_t ActiveCount() const { return _state->active; }
    // Completes once every task spawned so far (and any spawned meanwhile)
    // has ended, at once when none is running.
    Task<void> Join() const;

private:
    void SpawnState(std::shared_ptr<detail::TaskStateBase> task);

    std::shared_ptr<detail::ScopeState> _state;
};

}  // namespace gorvane::tasks
