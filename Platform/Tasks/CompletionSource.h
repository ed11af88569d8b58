#pragma once
// A task completed by hand. Complete it on the main thread.
#include <exception>
#include <memory>
#include <utility>

#include "Platform/Tasks/Task.h"

namespace gorvane::tasks {

template <class T = void>
class CompletionSource {
public:
    CompletionSource() : _state(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(_state); }
    bool IsCompleted() const { return _state->done; }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        if (_state->done)
            return false;
        _state->value.emplace(std::move(value));
        Complete();
        return true;
    }
    bool TrySetResult() requires std::is_void_v<T> {
        if (_state->done)
            return false;
        Complete();
        return true;
    }
    bool TrySetException(std::exception_ptr error) {
        if (_state->done)
            return false;
        _state->error = std::move(error);
        Complete();
        return true;
    }
    bool TrySetCanceled() {
        return TrySetException(std::make_exception_ptr(OperationCanceledException()));
    }

private:
    // A resumed waiter may destroy this source: the state is held here until
    // every waiter has run.
    void Complete() {
        std::shared_ptr<detail::TaskState<T>> state = _state;
        state->Complete();
    }

    std::shared_ptr<detail::TaskState<T>> _state;
};

}  // namespace gorvane::tasks
