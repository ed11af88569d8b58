#pragma once
// One way to turn a failure into text and one way to await a task without a
// try/catch block:
//
//     tasks::Outcome<int> count = co_await tasks::Try(CountAsync());
//     if (!count)
//         co_return Report(count.Message());
//     Use(*count);
//
// Where the call that makes the task may throw as well (a plain function that
// checks its inputs, a virtual one), Try takes the call and gives its throw as
// the outcome's failure too:
//
//     tasks::Outcome<Page> page = co_await tasks::Try([&] {
//         if (!_client)
//             throw std::runtime_error("There is no client");
//         return _client->ListAsync(cursor);
//     });
//
// An outcome must be read; a wait whose failure does not matter says so with
// `co_await tasks::IgnoringFailure(task)`.
#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Tasks/Task.h"

namespace gorvane::tasks {

// The text of a failure: what() of a standard exception, else `unknown` (empty for
// no failure). The one exception-to-text function: callers that word a
// non-standard failure differently pass their own `unknown`.
std::string ErrorText(const std::exception_ptr& error,
                      std::string_view unknown = "Unknown failure");
// The text of the failure being handled (inside a catch block).
std::string CurrentErrorText();
// Whether `error` is a cancellation (OperationCanceledException).
bool IsCancellation(const std::exception_ptr& error);

namespace detail {
class OutcomeBase {
public:
    bool Ok() const { return !_error; }
    explicit operator bool() const { return Ok(); }
    bool Canceled() const { return _error && IsCancellation(_error); }
    const std::exception_ptr& Error() const { return _error; }
    // The failure's text (empty when it succeeded); `unknown` words a failure that is no
    // standard exception, as ErrorText does.
    std::string Message(std::string_view unknown = "Unknown failure") const {
        return _error ? ErrorText(_error, unknown) : std::string();
    }
    // Throws the failure again (nothing when it succeeded).
    void Rethrow() const {
        if (_error)
            std::rethrow_exception(_error);
    }

protected:
    std::exception_ptr _error;
};
}  // namespace detail

// What a task ended with: its value or its failure. Marked [[nodiscard]]: an
// outcome dropped unread is a failure nobody sees.
template <class T>
class [[nodiscard]] Outcome : public detail::OutcomeBase {
public:
    static Outcome Success(T value) {
        Outcome outcome;
        outcome._value.emplace(std::move(value));
        return outcome;
    }
    static Outcome Failure(std::exception_ptr error) {
        Outcome outcome;
        outcome._error = std::move(error);
        return outcome;
    }
    // The value; rethrows the failure when there is none.
    T& Value() {
        Rethrow();
        return *_value;
    }
    const T& Value() const {
        Rethrow();
        return *_value;
    }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

private:
    std::optional<T> _value;
};

template <>
class [[nodiscard]] Outcome<void> : public detail::OutcomeBase {
public:
    static Outcome Success() { return {}; }
    static Outcome Failure(std::exception_ptr error) {
        Outcome outcome;
        outcome._error = std::move(error);
        return outcome;
    }
};

template <class T>
class [[nodiscard]] TryAwaiter {
public:
    explicit TryAwaiter(std::shared_ptr<detail::TaskState<T>> state) : _inner(std::move(state)) {}
    bool await_ready() const noexcept { return _inner.await_ready(); }
    void await_suspend(std::coroutine_handle<> handle) { _inner.await_suspend(handle); }
    [[nodiscard]] Outcome<T> await_resume() {
        try {
            if constexpr (std::is_void_v<T>) {
                _inner.await_resume();
                return Outcome<void>::Success();
            } else {
                return Outcome<T>::Success(_inner.await_resume());
            }
        } catch (...) {
            return Outcome<T>::Failure(std::current_exception());
        }
    }

private:
    TaskAwaiter<T> _inner;
};

// Awaits `task` and gives its outcome instead of throwing its failure. An
// invalid (empty) task fails with std::logic_error.
template <class T>
[[nodiscard]] TryAwaiter<T> Try(const Task<T>& task) {
    if (!task.IsValid())
        return TryAwaiter<T>(Task<T>::FromException(
                                 std::make_exception_ptr(std::logic_error("Try of an empty task")))
                                 .State());
    return TryAwaiter<T>(task.State());
}

// Calls `call` (at once, synchronously) and awaits the task it gives; a throw from
// the call itself is the outcome's failure, as the task's own failure is. The call
// has ended before the wait starts, so it may capture locals by reference.
namespace detail {
template <class>
inline constexpr bool kIsTask = false;
template <class T>
inline constexpr bool kIsTask<Task<T>> = true;
}  // namespace detail

template <class F>
requires std::invocable<F&> && detail::kIsTask<std::remove_cvref_t<std::invoke_result_t<F&>>>
[[nodiscard]] auto Try(F&& call) {
    using T = typename std::remove_cvref_t<std::invoke_result_t<F&>>::value_type;
    try {
        return Try(std::invoke(call));
    } catch (...) {
        return TryAwaiter<T>(Task<T>::FromException(std::current_exception()).State());
    }
}

// Awaits `task` and lets its failure go, for a wait whose failure changes nothing
// (a tween cut short, an overlay that did not open): an outcome of Try is
// [[nodiscard]], and this is how a caller says it does not read one.
template <class T>
class [[nodiscard]] IgnoringFailureAwaiter {
public:
    explicit IgnoringFailureAwaiter(TryAwaiter<T> inner) : _inner(std::move(inner)) {}
    bool await_ready() const noexcept { return _inner.await_ready(); }
    void await_suspend(std::coroutine_handle<> handle) { _inner.await_suspend(handle); }
    void await_resume() { static_cast<void>(_inner.await_resume()); }

private:
    TryAwaiter<T> _inner;
};

template <class T>
[[nodiscard]] IgnoringFailureAwaiter<T> IgnoringFailure(const Task<T>& task) {
    return IgnoringFailureAwaiter<T>(Try(task));
}

}  // namespace gorvane::tasks
